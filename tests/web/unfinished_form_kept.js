// A run broken off by a reload leaves an unfinished form, and a new run started after the
// reload writes under another name: the unfinished form stays listed, marked with its date,
// downloadable as it was, until the candidate deletes it.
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
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  const before = await web.download(page, '#kept-forms a[download]');

  // The new run past its first answer, so that its own form is written.
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir, 1);
  await page.waitForFunction(() => window.ravivozu.saves > 0 && !window.ravivozu.saving);
  const item = await page.textContent('#kept-forms li');
  assert.match(item, /^QRB-APP\.FRM \(unfinished, last written \d{4}-\d\d-\d\d \d\d:\d\d\)/);
  const during = await web.download(page, '#kept-forms a[download]');
  assert.ok(during.equals(before), 'the unfinished form changed:\n' + during.toString('latin1'));
  const expected = fs.readFileSync(path.join(srcDir, 'tests/data/forms/coder.frm'));
  assert.ok(expected.subarray(0, before.length).equals(before) &&
            before.toString('latin1').includes('Jo@Qrb.Org\r\n'),
            'the unfinished form is not five answers of coder.frm:\n' + before.toString('latin1'));

  // The new run finished: its form offered as the run's, the unfinished one listed beside it;
  // both listed after another reload.
  for (const [question, keys] of web.coderAnswers(srcDir).slice(1)) {
    await web.waitForText(page, question);
    await web.typeKeys(page, keys);
  }
  await web.ended(page);
  const listed = () => page.$$eval('#kept-forms li', (items) =>
    items.map((li) => [li.querySelector('a[download]').download,
                       li.classList.contains('unfinished')]));
  assert.deepStrictEqual(await listed(), [['QRB-APP.FRM', true]]);
  assert.strictEqual(await page.getAttribute('#final-form a[download]', 'download'), 'SK-APP.FRM');
  assert.ok((await web.download(page, '#final-form a[download]')).equals(expected),
            'SK-APP.FRM is not coder.frm');
  await page.waitForFunction(() => !window.ravivozu.saving);
  await page.reload();
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  assert.deepStrictEqual(await listed(), [['QRB-APP.FRM', true], ['SK-APP.FRM', false]]);
  assert.ok((await web.download(page, '#kept-forms a[download]')).equals(before));

  // Deleted by the candidate, it is gone for good.
  await page.click('#kept-forms button[aria-label="Delete QRB-APP.FRM"]');
  await page.waitForFunction(() => !window.ravivozu.saving);
  await page.reload();
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  assert.deepStrictEqual(await listed(), [['SK-APP.FRM', false]]);
  console.log(`ok: the unfinished QRB-APP.FRM (${before.length} bytes) outlived a new run`);
});
