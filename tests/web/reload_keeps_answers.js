// A reload in the middle of the questions asks first, and keeps every confirmed answer: the page
// then offers the working form from the browser's storage, the start of the coder's form up to
// the last answer confirmed.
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
  await web.answerQuestions(page, srcDir, 5);
  await page.waitForFunction(() => window.ravivozu.saves > 0 && !window.ravivozu.saving);
  await page.reload();
  assert.deepStrictEqual(page.dialogs, ['beforeunload'], 'leaving the run did not ask first');
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  const kept = await page.$$eval('#kept-forms a[download]', (links) => links.map((a) => a.download));
  assert.deepStrictEqual(kept, ['QRB-APP.FRM']);
  const form = await web.download(page, '#kept-forms a[download]');
  const expected = fs.readFileSync(path.join(srcDir, 'tests/data/forms/coder.frm'));
  assert.ok(form.length > 0 && expected.subarray(0, form.length).equals(form),
            'the kept form is not the start of coder.frm:\n' + form.toString('latin1'));
  const text = form.toString('latin1');
  assert.ok(text.includes('Jo@Qrb.Org\r\n'), 'the fifth answer is not in the kept form:\n' + text);
  console.log(`ok: after the reload QRB-APP.FRM holds the ${form.length} bytes of five answers`);
});
