// A form that cannot be written at all (folders have every working name, QRB-APP.FRM to
// QRB-999.FRM): the run still ends, and the page gives the reason and offers the form from
// memory, byte for byte the form the answers make.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./lib');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await web.openPage(context, site, '?NOSOUND');
  await page.evaluate(() => {
    for (let n = 1; n <= 999; n++) {
      const number = String(n);
      FS.mkdir(n === 1 ? '/forms/QRB-APP.FRM'
                       : '/forms/QRB-' + 'APP'.slice(0, 3 - number.length) + number + '.FRM');
    }
  });
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir);
  await web.ended(page);
  assert.strictEqual(await page.textContent('#status'), 'The run ended: finished, but the form could not be written.');
  const problem = await page.textContent('#forms .problem');
  // No file is named: each of those names is another's.
  assert.ok(problem.includes('Form not saved (Every working name is in use)'),
            'no reason: ' + problem);
  const form = await web.download(page, '#forms .problem a[download]');
  const expected = fs.readFileSync(path.join(srcDir, 'tests/data/forms/coder.frm'));
  assert.ok(form.equals(expected), 'the form from memory is not coder.frm:\n' + form.toString('latin1'));
  console.log('ok: ' + problem);
});
