// The picture is shown at 4:3, in whole multiples of 720x540 where one fits and shrunk to fit
// otherwise, centred on black; the canvas holds whole multiples of the 720x400 dots. The full
// screen button fills the screen with it and the picture grows to match.
'use strict';
const assert = require('assert');
const web = require('./lib');

web.withBrowser(async ({ site, browser }) => {
  const cases = [
    // viewport, the picture's size on the page
    [{ width: 1000, height: 700 }, [720, 540]],
    [{ width: 1600, height: 1300 }, [1440, 1080]],
    [{ width: 2200, height: 1300 }, [1440, 1080]],
    [{ width: 600, height: 600 }, [600, 450]],
  ];
  for (const [viewport, [w, h]] of cases) {
    const context = await browser.newContext({ viewport });
    const page = await web.openPage(context, site);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('screen'), box = canvas.getBoundingClientRect();
      const stage = document.getElementById('stage').getBoundingClientRect();
      return { w: box.width, h: box.height, dotsW: canvas.width, dotsH: canvas.height,
               left: box.left - stage.left, right: stage.right - box.right,
               top: box.top - stage.top, bottom: stage.bottom - box.bottom };
    });
    const where = `${viewport.width}x${viewport.height}`;
    assert.deepStrictEqual([shown.w, shown.h], [w, h], `${where}: picture ${shown.w}x${shown.h}`);
    assert.ok(shown.dotsW % 720 === 0 && shown.dotsH % 400 === 0 && shown.dotsW >= w &&
              shown.dotsH >= h, `${where}: canvas of ${shown.dotsW}x${shown.dotsH}`);
    assert.ok(Math.abs(shown.left - shown.right) <= 1 && Math.abs(shown.top - shown.bottom) <= 1,
              `${where}: not centred ${JSON.stringify(shown)}`);
    await context.close();
  }

  const page = await web.openPage(await browser.newContext(), site);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement &&
                             document.fullscreenElement.id === 'stage');
  console.log('ok: whole multiples at 4:3, shrunk to fit, centred; the full screen button works');
});
