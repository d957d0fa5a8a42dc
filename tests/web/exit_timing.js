// The page keeps the program's times: from Esc at the menu to the end of the run takes what it
// takes the program on the headless host (vgashot's virtual time), within 3%, with and without
// NOVGA.
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const path = require('path');
const web = require('./lib');

// The virtual time from taking Esc (key 2) to the end of the run.
function nativeMs(buildDir, words) {
  const out = execFileSync(path.join(buildDir, 'tools/vgashot/vgashot'),
                           ['--keys', '<enter><esc>', '--list', '--', ...words], { encoding: 'utf8' });
  const esc = Number(/key 2 taken at ([\d.]+) ms/.exec(out)[1]);
  const end = Number(/run ended at ([\d.]+) ms/.exec(out)[1]);
  return end - esc;
}

web.withBrowser(async ({ site, browser, buildDir }) => {
  const context = await browser.newContext();
  for (const [query, words] of [['', []], ['?novga', ['NOVGA']]]) {
    const page = await web.openPage(context, site, query);
    await web.toMenu(page);
    const pressed = await page.evaluate(() => performance.now());
    await page.keyboard.press('Escape');
    await web.ended(page);
    const state = await page.evaluate(() => window.ravivozu);
    const ms = state.endedAt - pressed, expected = nativeMs(buildDir, words);
    const off = (ms - expected) / expected;
    console.log(`${query || 'no options'}: ${ms.toFixed(1)} ms, the program's ${expected.toFixed(1)} ms ` +
                `(${(100 * off).toFixed(2)}%)`);
    assert.strictEqual(state.exitCode, 0);
    assert.ok(Math.abs(off) <= 0.03, `${query}: ${(100 * off).toFixed(2)}% off the program's time`);
    await page.close();
  }
});
