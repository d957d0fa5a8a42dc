// A form that cannot be written at all (a folder has its working name): the run still ends,
// and the page gives the reason and offers the form from memory, byte for byte the form the
// answers make.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./lib');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await web.openPage(context, site, '?NOSOUND');
  await page.evaluate(() => FS.mkdir('/forms/QRB-APP.FRM'));
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir);
  await web.ended(page);
  assert.strictEqual(await page.textContent('#status'), 'The run ended: finished, but the form could not be written.');
  const problem = await page.textContent('#forms .problem');
  assert.ok(problem.includes('QRB-APP.FRM not saved (Is a directory)'), 'no reason: ' + problem);
  const form = await web.download(page, '#forms .problem a[download]');
  const expected = fs.readFileSync(path.join(srcDir, 'tests/data/forms/coder.frm'));
  assert.ok(form.equals(expected), 'the form from memory is not coder.frm:\n' + form.toString('latin1'));
  console.log('ok: ' + problem);
});
