// The canvas shows the rasteriser's frames: the page's picture at the menu and at a question,
// with its answer part typed, equals the picture of some moment of the same run on the
// headless host, drawn by vgashot.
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

web.withBrowser(async ({ site, browser, buildDir }) => {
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
