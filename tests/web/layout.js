// The picture is shown at 4:3 as large as the page leaves room for, with nothing moving as the
// page starts, sized in the display's own pixels: a whole multiple of 720x540 where one fills
// nearly all the room, the whole room otherwise (a phone, portrait or landscape), centred on
// black; the canvas holds whole multiples of the 720x400 dots just past that. Where the page is wider than the picture, the rest goes
// beside it, so a 1080p window shows it at 2x, its columns dot for dot on the screen. The full
// screen button fills the screen with it. On a phone, upright from 320 CSS pixels wide and on
// its side, with the soft keyboard up too (it leaves the page 140 to 190 pixels there), each key
// of the bar is large enough for a thumb, its name fits it, and its middle is in sight and
// reaches the key.
'use strict';
const assert = require('assert');
const web = require('./lib');

const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };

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
    assert.ok(shown.pixelsW % 720 === 0 && shown.pixelsH % 400 === 0 &&
              shown.pixelsW >= pixelsW && shown.pixelsW < pixelsW + 720 &&
              shown.pixelsH >= pixelsH && shown.pixelsH < pixelsH + 400,
              `${where}: canvas of ${shown.pixelsW}x${shown.pixelsH} for ${pixelsW}x${pixelsH}`);
    assert.ok(Math.abs(shown.left - shown.right) <= 1 && Math.abs(shown.top - shown.bottom) <= 1,
              `${where}: not centred ${JSON.stringify(shown)}`);
    await context.close();
  }

  // At 2x each dot is two pixels wide on the screen, side by side the same.
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const page = await web.openPage(context, site, '?NOSOUND');
  await web.toMenu(page);
  const shot = (await page.locator('#screen').screenshot()).toString('base64');
  const check = await page.evaluate(async (png) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let uneven = 0, lit = 0;
    for (let y = 0; y < canvas.height; ++y)
      for (let x = 0; x < canvas.width; x += 2) {
        const i = (y * canvas.width + x) * 4;
        if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++lit;
        for (let c = 0; c < 3; ++c) if (pixels[i + c] !== pixels[i + 4 + c]) ++uneven;
      }
    return { width: canvas.width, uneven, lit };
  }, shot);
  assert.ok(check.width === 1440 && check.lit > 10000 && check.uneven === 0,
            'columns not dot for dot on the screen: ' + JSON.stringify(check));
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
              'centred; the full screen button works; a phone\'s keys are large enough for a thumb');
});
