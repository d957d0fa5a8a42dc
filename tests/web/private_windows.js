// The end's words on how long a form stays are true in each kind of window: a private window
// that the browser lets the page tell (Firefox's) is named as such; where the browser hides it
// (Chromium's incognito context), and in a profile that may be either, the words hold both
// ways. The live region says them once, after the run's end.
'use strict';
const assert = require('assert');
const web = require('./lib');

const PRIVATE = 'Your form QRB-APP.FRM is kept in this browser only until this private window closes.';
const EITHER = 'Your form QRB-APP.FRM is kept in this browser until you delete it (in a private ' +
               'window, only until the window closes).';

// One question answered, then Ctrl+C: the end's words.
async function endWords(page, srcDir) {
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir, 1);
  await page.keyboard.press('Control+c');
  await web.ended(page);
  return web.lastSaid(page);
}

web.withBrowser(async ({ site, browser, srcDir }) => {
  const cases = [
    ['Firefox, a private window', { 'browser.privatebrowsing.autostart': true }, PRIVATE],
    ['Firefox, a profile', {}, EITHER],
  ];
  await Promise.all([
    (async () => {
      const context = await browser.newContext();
      const said = await endWords(await web.openPage(context, site, '?NOSOUND'), srcDir);
      assert.ok(said.includes(EITHER), 'Chromium, incognito: ' + said);
      console.log('ok: Chromium, incognito: ' + said);
    })(),
    ...cases.map(async ([where, prefs, words]) => {
      const firefox = await web.firefox(prefs);
      try {
        const said = await endWords(await firefox.openPage(site, '?NOSOUND'), srcDir);
        assert.ok(said.includes(words), `${where}: ${said}`);
        console.log(`ok: ${where}: ${said}`);
      } finally {
        await firefox.close();
      }
    }),
  ]);
});
