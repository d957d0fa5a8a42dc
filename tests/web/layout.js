// The picture is shown at 4:3 as large as the page leaves room for, with nothing moving as the
// page starts, sized in the display's own pixels: a whole multiple of 720x540 where one fills
// nearly all the room, the whole room otherwise (a phone, portrait or landscape), centred on
// black; the canvas has exactly the pixels it covers. Where the page is wider than the picture,
// the rest goes beside it, so a 1080p window shows it at 2x, its columns dot for dot on the
// screen. At any size and any pixel ratio, in Chromium and Firefox, each pixel on the screen is
// the colour of a dot: no colour appears that the program's picture lacks. The full screen button fills the screen
// with it. On a phone, upright from 320 CSS pixels wide and on its side, with the soft keyboard
// up too (it leaves the page 140 to 190 pixels there), each key of the bar is large enough for
// a thumb, its name fits it, and its middle is in sight and reaches the key.
'use strict';
const assert = require('assert');
const web = require('./lib');

const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The menu's picture as the screen shows it (a screenshot of the canvas) against the program's
// own: how many of its colours the picture lacks, and how many pixels of the even columns differ
// from the column beside them.
async function sharpness(page, where) {
  await web.toMenu(page);
  const shot = (await page.locator('#screen').screenshot()).toString('base64');
  const check = await page.evaluate(async (png) => {
    const pixelsOf = async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const { data } = context.getImageData(0, 0, image.width, image.height);
      return { width: image.width, pixels: data };
    };
    const colours = (pixels) => {
      const seen = new Set();
      for (let i = 0; i < pixels.length; i += 4)
        seen.add(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
      return seen;
    };
    const { width, pixels } = await pixelsOf('data:image/png;base64,' + png);
    const dots = colours((await pixelsOf(window.ravivozu.picture())).pixels);
    const foreign = [...colours(pixels)].filter((colour) => !dots.has(colour)).length;
    let uneven = 0, lit = 0;
    for (let i = 0; i < pixels.length; i += 8) {
      if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++lit;
      for (let c = 0; c < 3; ++c) if (pixels[i + c] !== pixels[i + 4 + c]) ++uneven;
    }
    return { width, dots: dots.size, foreign, uneven, lit };
  }, shot);
  assert.ok(check.dots > 2 && check.lit > 10000 && check.foreign === 0,
            `${where}: colours the picture lacks on the screen: ${JSON.stringify(check)}`);
  return check;
}

web.withBrowser(async ({ site, browser }) => {
  const cases = [
    // viewport, context options, the picture's size on the page (CSS pixels)
    [{ width: 1920, height: 1080 }, {}, [1440, 1080]],
    [{ width: 1000, height: 700 }, {}, [720, 540]],
    [{ width: 1600, height: 1300 }, {}, [1440, 1080]],
    [{ width: 600, height: 600 }, {}, [600, 450]],
    [{ width: 390, height: 844 }, phone, [390, 292.667]],
    [{ width: 844, height: 390 }, phone, [480, 360]],
  ];
  for (const [viewport, options, [w, h]] of cases) {
    const context = await browser.newContext({ viewport, ...options });
    // Nothing moves as the page starts: the layout shifts add up to under 0.02.
    await context.addInitScript(() => {
      window.shifted = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.shifted += entry.value;
      }).observe({ type: 'layout-shift', buffered: true });
    });
    const page = await web.openPage(context, site);
    await page.waitForTimeout(300);
    const shifted = await page.evaluate(() => window.shifted);
    assert.ok(shifted < 0.02, `${viewport.width}x${viewport.height}: layout shift ${shifted}`);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('screen'), box = canvas.getBoundingClientRect();
      const stage = document.getElementById('stage').getBoundingClientRect();
      const [pixelsW, pixelsH] = window.ravivozu.canvasSize();
      return { w: box.width, h: box.height, pixelsW, pixelsH,
               ratio: window.devicePixelRatio,
               left: box.left - stage.left, right: stage.right - box.right,
               top: box.top - stage.top, bottom: stage.bottom - box.bottom };
    });
    const where = `${viewport.width}x${viewport.height} at ${shown.ratio}x`;
    assert.ok(Math.abs(shown.w - w) < 0.5 && Math.abs(shown.h - h) < 0.5,
              `${where}: picture ${shown.w}x${shown.h}, not ${w}x${h}`);
    const [pixelsW, pixelsH] = [Math.round(shown.w * shown.ratio), Math.round(shown.h * shown.ratio)];
    assert.ok(shown.pixelsW === pixelsW && shown.pixelsH === pixelsH,
              `${where}: canvas of ${shown.pixelsW}x${shown.pixelsH} for ${pixelsW}x${pixelsH}`);
    assert.ok(Math.abs(shown.left - shown.right) <= 1 && Math.abs(shown.top - shown.bottom) <= 1,
              `${where}: not centred ${JSON.stringify(shown)}`);
    await context.close();
  }

  // The menu as the screen shows it, at sizes that are whole multiples and sizes that are not,
  // in Chromium and Firefox: no colour but the picture's own (a picture filtered to its size
  // mixes hundreds), and at 2x each dot two pixels wide, side by side the same.
  const sharpCases = [
    [{ width: 1920, height: 1080 }, {}],
    [{ width: 1000, height: 700 }, {}],
    [{ width: 1366, height: 768 }, { deviceScaleFactor: 1.25 }],
    [{ width: 390, height: 844 }, phone],
    [{ width: 320, height: 568 }, { ...phone, deviceScaleFactor: 2 }],
    [{ width: 412, height: 915 }, { ...phone, deviceScaleFactor: 2.625 }],
  ];
  let page;  // the 1080p window's, for the full screen button
  const firefox = await web.firefox();
  try {
    await Promise.all([
      ...sharpCases.map(async ([viewport, options]) => {
        const context = await browser.newContext({ viewport, ...options });
        const shownPage = await web.openPage(context, site, '?NOSOUND');
        const check = await sharpness(shownPage,
          `${viewport.width}x${viewport.height} at ${options.deviceScaleFactor || 1}x`);
        if (viewport.width !== 1920) return context.close();
        assert.ok(check.width === 1440 && check.uneven === 0,
                  'columns not dot for dot on the screen: ' + JSON.stringify(check));
        page = shownPage;
      }),
      ...[{ width: 1000, height: 700 }, { width: 600, height: 600, deviceScaleFactor: 2 }]
        .map(async (viewport) => sharpness(
          await firefox.openPage(site, '?NOSOUND', { viewport }),
          `Firefox, ${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor || 1}x`)),
    ]);
  } finally {
    await firefox.close();
  }
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement &&
                             document.fullscreenElement.id === 'stage');
  const phones = [[320, 568], [360, 640], [390, 844], [844, 390],
                  [568, 140], [740, 160], [844, 170], [915, 190]];
  await Promise.all(phones.map(async ([width, height]) => {
    const context = await browser.newContext({ viewport: { width, height }, ...phone });
    const page = await web.openPage(context, site, '?NOSOUND');
    await page.tap('#screen');
    const keys = await page.$$eval('#keys button', (buttons) => buttons.map((b) => {
      const box = b.getBoundingClientRect();
      const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
      return { key: b.dataset.key, w: box.width, h: box.height, fits: b.scrollWidth <= b.clientWidth,
               reached: x < innerWidth && y < innerHeight && document.elementFromPoint(x, y) === b };
    }));
    assert.strictEqual(keys.length, 7);
    for (const key of keys)
      assert.ok(key.w >= 44 && key.h >= 44 && key.fits && key.reached,
                `${width}x${height}: the key ${JSON.stringify(key)} is too small or out of reach`);
    await context.close();
  }));
  console.log('ok: as large as the room, 2x in a 1080p window with its columns dot for dot, ' +
              'centred, no colour but the picture\'s at any size (and in Firefox); the full screen ' +
              'button works; a phone\'s keys are large enough for a thumb');
});
