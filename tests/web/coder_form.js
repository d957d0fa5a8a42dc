// A coder's whole application typed on the page, accented letters included: the run ends with
// exit code 0, and the form the page offers for download is byte for byte the one the terminal
// gives for the same keys; it is offered once, under its final name only.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./lib');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await web.openPage(context, site, '?NOSOUND');
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir);
  await web.ended(page);
  assert.strictEqual(await page.textContent('#status'), 'The run ended: finished.');
  assert.strictEqual(await page.getAttribute('#final-form a[download]', 'download'), 'SK-APP.FRM');
  const expected = fs.readFileSync(path.join(srcDir, 'tests/data/forms/coder.frm'));
  const form = await web.download(page, '#final-form a[download]');
  assert.ok(form.equals(expected), 'the downloaded form is not coder.frm:\n' + form.toString('latin1'));
  const offered = await page.$$eval('#forms a[download]', (links) => links.map((a) => a.download));
  assert.deepStrictEqual(offered, ['SK-APP.FRM']);
  console.log('ok: SK-APP.FRM downloaded byte for byte, exit code 0');
});
