// The canvas shows the rasteriser's frames: the page's picture at the menu and at a question,
// with its answer part typed, equals the picture of some moment of the same run on the
// headless host, drawn by vgashot; and the screen shows that picture, whether the canvas is
// drawn from a worker of its own or, in a browser that cannot hand it over, by the page.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./lib');

// vgashot exits 0 when some moment of the scripted run shows the picture, 3 when none does.
function matchesRun(buildDir, keys, png, label) {
  const vgashot = path.join(buildDir, 'tools/vgashot/vgashot');
  try {
    const spans = execFileSync(vgashot, ['--keys', keys, '--match', png, '--', 'NOSOUND'],
                               { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    console.log(`${label}: the page's picture is the run's at ${spans.trim().split('\n')[0]}`);
  } catch (error) {
    throw new Error(`${label}: no moment of the run shows the page's picture (${png}) ` +
                    (error.stdout || '') + (error.stderr || ''));
  }
}

async function savePicture(page, file) {
  const url = await page.evaluate(() => window.ravivozu.picture());
  fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
}

// Every dot of the picture against the middle of its block on the screen (a 1080p window
// shows 2 pixels a dot across and 2.7 down, 2 or 3 rows a dot): the blocks' middle rows are
// the dot's own colour; returns how many differ.
async function screenDiffers(page, shot) {
  return page.evaluate(async ([screenPng, pictureUrl]) => {
    const pixelsOf = async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const canvas = Object.assign(document.createElement('canvas'),
                                   { width: image.width, height: image.height });
      canvas.getContext('2d').drawImage(image, 0, 0);
      return { w: image.width, h: image.height,
               data: canvas.getContext('2d').getImageData(0, 0, image.width, image.height).data };
    };
    const screen = await pixelsOf('data:image/png;base64,' + screenPng);
    const picture = await pixelsOf(pictureUrl);
    let differ = 0;
    for (let y = 0; y < screen.h; ++y) {
      const dotY = (y + 0.5) * picture.h / screen.h;
      if (Math.abs(dotY % 1 - 0.5) > 0.2) continue;  // near a dot row's edge: filtered
      for (let x = 0; x < screen.w; ++x) {
        const s = (y * screen.w + x) * 4;
        const p = (Math.floor(dotY) * picture.w + Math.floor(x * picture.w / screen.w)) * 4;
        if ([0, 1, 2].some((c) => Math.abs(screen.data[s + c] - picture.data[p + c]) > 2)) ++differ;
      }
    }
    return differ;
  }, [shot, await page.evaluate(() => window.ravivozu.picture())]);
}

async function screenShowsPicture(browser, site, label, setUp) {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  if (setUp) await context.addInitScript(setUp);
  const page = await web.openPage(context, site, '?NOSOUND');
  await web.toMenu(page);
  await page.waitForTimeout(1500);
  const shot = (await page.locator('#screen').screenshot()).toString('base64');
  const differ = await screenDiffers(page, shot);
  if (differ > 0) throw new Error(`${label}: ${differ} pixels of the screen differ from the picture`);
  console.log(`${label}: the screen shows the picture`);
  await context.close();
}

web.withBrowser(async ({ site, browser, buildDir }) => {
  await screenShowsPicture(browser, site, 'drawn by a worker');
  await screenShowsPicture(browser, site, 'drawn by the page', () => {
    delete HTMLCanvasElement.prototype.transferControlToOffscreen;
  });

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ravivozu-canvas-'));
  const page = await web.openPage(await browser.newContext(), site, '?NOSOUND');
  await web.toMenu(page);
  await page.waitForTimeout(1500);  // the menu's fade-in is over
  await savePicture(page, path.join(dir, 'menu.png'));
  matchesRun(buildDir, '<enter><esc>', path.join(dir, 'menu.png'), 'menu');

  await page.keyboard.press('Enter');
  await web.waitForText(page, 'Type your Handle.');
  await web.typeKeys(page, 'sILENT');
  await page.waitForTimeout(300);
  await savePicture(page, path.join(dir, 'question.png'));
  matchesRun(buildDir, '<enter><enter>sILENT', path.join(dir, 'question.png'), 'question');
  fs.rmSync(dir, { recursive: true });
});
