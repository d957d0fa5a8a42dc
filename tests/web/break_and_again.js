// Ctrl+C ends the run as the break key (exit code 255) with the confirmed answers kept in the
// working form, which the page lists; the page then runs the program again on request.
'use strict';
const assert = require('assert');
const web = require('./lib');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await web.openPage(context, site, '?NOSOUND');
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir, 3);
  await page.keyboard.press('Control+c');
  await web.ended(page, 10);
  assert.strictEqual(await page.textContent('#status'), 'The run ended: stopped with Ctrl+C.');
  assert.strictEqual(await page.$('#final-form'), null, 'a broken-off run offers a final form');
  const kept = await page.$$eval('#kept-forms a[download]', (links) => links.map((a) => a.download));
  assert.deepStrictEqual(kept, ['QRB-APP.FRM']);
  const form = (await web.download(page, '#kept-forms a[download]')).toString('latin1');
  assert.ok(form.includes("John O'Brien\r\n"), 'the third answer is not kept:\n' + form);

  assert.ok(await page.isVisible('#again'), 'no way to run it again');
  await page.click('#again');
  await web.waitForText(page, 'Press Enter', 60);
  assert.strictEqual(await page.evaluate(() => window.ravivozu.runs), 2);
  console.log('ok: Ctrl+C ended the run with 255, the answers were offered, and it ran again');
});
