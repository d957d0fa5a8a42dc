// The picture is shown at 4:3 as large as the page leaves room for, in the display's own pixels
// (the canvas has as many pixels as the screen shows): a whole multiple of 720x540 where one
// fills nearly all the room, the whole room otherwise (a phone, portrait or landscape), centred
// on black. Where the page is wider than the picture, the rest goes beside it, so a 1080p window
// shows it at 2x, its columns dot for dot. Parts of the picture drawn as they change match the
// whole drawn at once. The full screen button fills the screen with it.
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
    const page = await web.openPage(context, site);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('screen'), box = canvas.getBoundingClientRect();
      const stage = document.getElementById('stage').getBoundingClientRect();
      return { w: box.width, h: box.height, pixelsW: canvas.width, pixelsH: canvas.height,
               ratio: window.devicePixelRatio,
               left: box.left - stage.left, right: stage.right - box.right,
               top: box.top - stage.top, bottom: stage.bottom - box.bottom };
    });
    const where = `${viewport.width}x${viewport.height} at ${shown.ratio}x`;
    assert.ok(Math.abs(shown.w - w) < 0.5 && Math.abs(shown.h - h) < 0.5,
              `${where}: picture ${shown.w}x${shown.h}, not ${w}x${h}`);
    assert.ok(Math.abs(shown.pixelsW - shown.w * shown.ratio) < 1 &&
              Math.abs(shown.pixelsH - shown.h * shown.ratio) < 1,
              `${where}: canvas of ${shown.pixelsW}x${shown.pixelsH} pixels`);
    assert.ok(Math.abs(shown.left - shown.right) <= 1 && Math.abs(shown.top - shown.bottom) <= 1,
              `${where}: not centred ${JSON.stringify(shown)}`);
    await context.close();
  }

  // At 2x each dot is two pixels wide, side by side the same; rows blend at most two dots.
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const page = await web.openPage(context, site, '?NOSOUND');
  await web.toMenu(page);
  const check = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let uneven = 0, lit = 0;
    for (let y = 0; y < canvas.height; ++y)
      for (let x = 0; x < canvas.width; x += 2) {
        const i = (y * canvas.width + x) * 4;
        if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++lit;
        for (let c = 0; c < 3; ++c) if (pixels[i + c] !== pixels[i + 4 + c]) ++uneven;
      }
    return { uneven, lit };
  });
  assert.ok(check.lit > 10000 && check.uneven === 0, 'columns not dot for dot: ' +
            JSON.stringify(check));

  // Where only part of the picture changed, the canvas is what drawing the whole would give:
  // on a phone, where every pixel is filtered from its neighbours.
  const phoneContext = await browser.newContext({ viewport: { width: 390, height: 844 }, ...phone });
  const phonePage = await web.openPage(phoneContext, site, '?NOSOUND');
  await web.toMenu(phonePage);
  await phonePage.keyboard.press('ArrowRight');
  await phonePage.waitForTimeout(500);
  const seams = await phonePage.evaluate(() => {
    const canvas = document.getElementById('screen');
    const grab = () => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const drawn = grab();
    window.dispatchEvent(new Event('resize'));  // the whole picture drawn again
    const whole = grab();
    let differ = 0;
    for (let i = 0; i < drawn.length; ++i) if (drawn[i] !== whole[i]) ++differ;
    return differ;
  });
  assert.strictEqual(seams, 0, 'the parts drawn differ from the whole picture');
  await phoneContext.close();

  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement &&
                             document.fullscreenElement.id === 'stage');
  console.log('ok: as large as the room, in the display\'s pixels, 2x in a 1080p window, ' +
              'centred; the full screen button works');
});
