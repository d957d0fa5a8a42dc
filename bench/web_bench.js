// Measures the browser page in Debian's Chromium (headless) and prints the figures as JSON:
// the page's size, the time from the click to the first frame and to the first picture, the
// main thread's CPU while the program waits for a key (the prompt, the menu, a question; with the
// music and without), and the audio underruns of those waits and of a whole run.
//   node bench/web_bench.js PAGE_DIR SOURCE_DIR [STARTS] [IDLE_SECONDS]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const web = require('../tests/web/lib');

const starts = Number(process.argv[4] || 5);
const idleSeconds = Number(process.argv[5] || 5);

function sizes(pageDir) {
  const out = {};
  for (const name of fs.readdirSync(pageDir).sort()) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    out[name] = { bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  return out;
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0],
           max: sorted[sorted.length - 1], n: sorted.length };
}

// The main thread's busy time (Chromium's TaskDuration) over `seconds`, as a share of a core.
async function mainThreadShare(page, seconds) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const before = await busy(), start = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const share = (await busy() - before) / ((Date.now() - start) / 1000);
  await cdp.detach();
  return 100 * share;
}

web.withBrowser(async ({ site, browser, pageDir, srcDir }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
  const out = { sizes: sizes(pageDir), idle_seconds: idleSeconds };

  const frame = [], picture = [];
  for (let i = 0; i < starts; ++i) {
    const page = await web.openPage(context, site, '?NOSOUND');
    await page.click('#screen');
    await page.waitForFunction(() => window.ravivozu.firstPictureAt !== null, null,
                               { timeout: 30000 });
    const s = await page.evaluate(() => window.ravivozu);
    frame.push(s.firstFrameAt - s.startedAt);
    picture.push(s.firstPictureAt - s.startedAt);
    await page.close();
  }
  out.first_frame_ms = summary(frame);
  out.first_picture_ms = summary(picture);

  out.cpu = {};
  for (const [label, query] of [['nosound', '?NOSOUND'], ['sound', '']]) {
    const page = await web.openPage(context, site, query);
    await page.click('#screen');
    await web.waitForText(page, 'Press Enter', 60);
    await page.waitForTimeout(500);
    const prompt = await mainThreadShare(page, idleSeconds);
    await page.keyboard.press('Enter');
    await web.waitForText(page, 'APPLY AS CODER');
    await page.waitForTimeout(2000);  // the menu's fade-in is over
    const menu = await mainThreadShare(page, idleSeconds);
    await page.keyboard.press('Enter');
    await web.waitForText(page, 'Type your Handle.');
    await page.waitForTimeout(1000);
    const question = await mainThreadShare(page, idleSeconds);
    out.cpu[label] = { prompt, menu, question };
    // Underruns while the three waits were measured, and the whole of the run up to here.
    const audio = await page.evaluate(() => window.ravivozu.audio);
    if (audio) out.cpu[label].underruns = audio.underruns;
    await page.close();
  }

  const page = await web.openPage(context, site);
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir);
  await web.ended(page);
  const s = await page.evaluate(() => window.ravivozu);
  out.whole_run = { exit_code: s.exitCode, seconds: (s.endedAt - s.startedAt) / 1000,
                    audio: s.audio };
  await page.close();
  process.stdout.write(JSON.stringify(out, null, 1) + '\n');
});
