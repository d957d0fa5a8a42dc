// A browser whose storage refuses the form folder (full): the run goes on, and once there is a
// form the page says in one plain sentence that it keeps no files, and offers the working form
// from memory with every confirmed answer.
'use strict';
const assert = require('assert');
const web = require('./lib');
const { REFUSED } = require('./support/refusals');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript(() => {
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  });
  const page = await web.openPage(context, site, '?NOSOUND');
  await web.toMenu(page);
  assert.strictEqual(await page.textContent('#forms'), '', 'a warning before any form exists');
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir, 3);
  await page.waitForSelector('#forms .unkept', { timeout: 15000 });
  const problem = await page.textContent('#forms .unkept');
  assert.strictEqual(problem, REFUSED);
  assert.ok(!(await page.textContent('#forms')).includes('Error'), 'a raw error is shown');
  const form = (await web.download(page, '#kept-forms a[download]')).toString('latin1');
  assert.ok(form.includes("John O'Brien\r\n"), 'the third answer is not offered:\n' + form);
  assert.strictEqual(await page.evaluate(() => window.ravivozu.phase), 'running');
  console.log('ok: ' + problem);
});
