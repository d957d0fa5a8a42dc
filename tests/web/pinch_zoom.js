// Two fingers spread on the picture of a phone, upright and on its side, zoom the page in: the
// page keeps its layout under the zoom (the picture neither shrinks to the zoomed view nor
// grows), the picture zoomed in still shows no colour but its own dots', and a key of the bar,
// tapped where the zoomed view shows it, still works.
'use strict';
const assert = require('assert');
const web = require('./lib');

const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function zoomIn(browser, site, viewport, [x, y], spread, tapEnter) {
  const where = `${viewport.width}x${viewport.height}`;
  const context = await browser.newContext({ viewport, ...phone });
  const page = await web.openPage(context, site, '?NOSOUND');
  await page.tap('#screen');
  await web.waitForText(page, 'Press Enter', 60);
  const laidOut = () => page.evaluate(() => ({
    canvas: window.ravivozu.canvasSize().join('x'),
    shown: document.getElementById('screen').style.width,
    enter: JSON.stringify(document.querySelector('#keys [data-key=Enter]').getBoundingClientRect()),
  }));
  const before = await laidOut();

  // From 40 pixels apart to `spread`, as a finger and a thumb.
  const cdp = await context.newCDPSession(page);
  const fingers = (apart) => [{ x: x - apart / 2, y, id: 0 }, { x: x + apart / 2, y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(40) });
  for (let apart = 50; apart <= spread; apart += 10) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(apart) });
    await page.waitForTimeout(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction(() => visualViewport.scale > 1.3, null, { timeout: 5000 })
    .catch(() => assert.fail(`${where}: two fingers spread on the picture did not zoom the page`));
  await page.waitForTimeout(300);
  assert.deepStrictEqual(await laidOut(), before, `${where}: laid out again under the zoom`);

  const shot = (await page.screenshot()).toString('base64');
  const check = await page.evaluate(async (png) => {
    // The colours of the part of an image inside `box` (in its own pixels), else of all of it.
    const colours = async (source, box) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const [left, top, width, height] = box || [0, 0, image.width, image.height];
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      canvas.getContext('2d').drawImage(image, -left, -top);
      const { data } = canvas.getContext('2d').getImageData(0, 0, width, height);
      const seen = new Set();
      for (let i = 0; i < data.length; i += 4)
        seen.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      return seen;
    };
    // The picture's part of the zoomed view, in the screenshot's pixels.
    const view = visualViewport, box = document.getElementById('screen').getBoundingClientRect();
    const pixels = devicePixelRatio * view.scale;
    const left = Math.max(box.left, view.offsetLeft), top = Math.max(box.top, view.offsetTop);
    const right = Math.min(box.right, view.offsetLeft + view.width);
    const bottom = Math.min(box.bottom, view.offsetTop + view.height);
    const part = [left - view.offsetLeft, top - view.offsetTop, right - left, bottom - top]
      .map((length) => Math.floor(length * pixels));
    const shown = await colours('data:image/png;base64,' + png, part);
    const dots = await colours(window.ravivozu.picture());
    return { scale: view.scale, part, shown: shown.size,
             foreign: [...shown].filter((colour) => !dots.has(colour)).length };
  }, shot);
  assert.ok(check.part[2] > 300 && check.part[3] > 300 && check.shown > 1 && check.foreign === 0,
            `${where}: the zoomed picture mixes its dots: ${JSON.stringify(check)}`);

  if (!tapEnter) return context.close().then(() => check.scale);
  const enter = await page.evaluate(() => {
    const key = document.querySelector('#keys [data-key=Enter]');
    key.addEventListener('pointerdown', () => { window.enterTouched = true; });
    const box = key.getBoundingClientRect(), view = visualViewport;
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
    return { x: x - view.offsetLeft, y: y - view.offsetTop,
             inSight: x > view.offsetLeft && x < view.offsetLeft + view.width &&
                      y > view.offsetTop && y < view.offsetTop + view.height };
  });
  assert.ok(enter.inSight, `${where}: the Enter key is out of the zoomed view`);
  await page.touchscreen.tap(enter.x, enter.y);
  await web.waitForText(page, 'APPLY AS CODER', 20);
  assert.ok(await page.evaluate(() => window.enterTouched), `${where}: the tap missed the key`);
  await context.close();
  return check.scale;
}

web.withBrowser(async ({ site, browser }) => {
  const scales = [];
  // Upright the zoomed view keeps the bar in sight; on its side the bar is beside the picture,
  // out of a view zoomed in on it. One at a time: a browser busy with two pinches at once
  // takes them for smaller ones.
  for (const args of [
    [{ width: 390, height: 844 }, [195, 250], 160, true],
    [{ width: 844, height: 390 }, [400, 200], 200, false],
  ]) scales.push(await zoomIn(browser, site, ...args));
  console.log(`ok: zoomed to ${scales.map((s) => s.toFixed(1) + 'x').join(' and ')} on the ` +
              'picture upright and on its side, the layout kept, the picture sharp; upright the ' +
              'Enter key tapped zoomed in');
});
