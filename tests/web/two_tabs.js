// Two tabs of one browser profile, each running the program at the same time from a folder
// neither had seen a form in: each run writes under a name of its own, and every finished form is
// kept byte for byte, for the same abbreviation as for different ones. A third tab opened after
// lists them all, and while a run in another tab writes a form it shows it as such, as it goes,
// and will not delete it.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./lib');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  const coder = web.coderAnswers(srcDir);
  const coderForm = fs.readFileSync(path.join(srcDir, 'tests/data/forms/coder.frm'));
  // The coder's answers with the abbreviation typed as `typed`, and the form they give.
  const withAbbreviation = (typed, shown) => ({
    answers: coder.map(([q, keys]) => [q, q.includes('Abbreviation') ? typed + '{Enter}' : keys]),
    form: Buffer.from(coderForm.toString('latin1').replace('   Sk\r\n', '   ' + shown + '\r\n'),
                      'latin1'),
  });
  const sk = withAbbreviation('skx', 'Sk'), zq = withAbbreviation('zqx', 'Zq');
  assert.ok(!zq.form.equals(coderForm), 'the abbreviation is not in the form');

  async function apply(page, { answers }, again) {
    if (again) {
      await page.click('#again');
      await web.waitForText(page, 'Press Enter', 60);
      await page.keyboard.press('Enter');
      await web.waitForText(page, 'APPLY AS CODER');
      await page.waitForTimeout(500);
    } else {
      await web.toMenu(page);
    }
    await page.keyboard.press('Enter');
    for (const [question, keys] of answers) {
      await web.waitForText(page, question);
      await web.typeKeys(page, keys);
    }
    await web.ended(page);
    await page.waitForFunction(() => !window.ravivozu.saving);
    assert.strictEqual(await page.evaluate(() => window.ravivozu.storageError), null);
    return { name: await page.getAttribute('#final-form a', 'download'),
             bytes: await web.download(page, '#final-form a') };
  }

  const one = await web.openPage(context, site, '?NOSOUND');
  const two = await web.openPage(context, site, '?NOSOUND');
  const sameAbbreviation = await Promise.all([apply(one, sk), apply(two, sk)]);
  const differentOnes = await Promise.all([apply(one, sk, true), apply(two, zq, true)]);
  const finished = [...sameAbbreviation, ...differentOnes];
  assert.deepStrictEqual(finished.map((f) => f.name).sort(),
                         ['SK-AP2.FRM', 'SK-AP3.FRM', 'SK-APP.FRM', 'ZQ-APP.FRM']);
  const expected = [sk, sk, sk, zq].map((answers) => answers.form);
  finished.forEach((f, i) => assert.ok(f.bytes.equals(expected[i]), f.name + ' is not its form'));

  const three = await web.openPage(context, site, '?NOSOUND');
  const listed = await three.$$eval('#kept-forms a', (links) => links.map((a) => a.download));
  assert.deepStrictEqual(listed, ['SK-AP2.FRM', 'SK-AP3.FRM', 'SK-APP.FRM', 'ZQ-APP.FRM']);
  for (const [i, name] of listed.entries()) {
    const bytes = await web.download(three, `#kept-forms li:nth-child(${i + 1}) a`);
    const form = finished.find((f) => f.name === name);
    assert.ok(bytes.equals(form.bytes), name + ' kept is not the form its run finished');
  }
  console.log('ok: two tabs at once kept ' + listed.join(', '));

  // Tab one starts again; the third, at its start screen, sees the new form as it is written.
  const entryOf = (name) => three.evaluate((n) => {
    const item = document.querySelector(`#kept-forms li[data-form="${n}"]`);
    return item && { text: item.textContent, deletable: !!item.querySelector('button') };
  }, name);
  await one.click('#again');
  await web.waitForText(one, 'Press Enter', 60);
  await one.keyboard.press('Enter');
  await web.waitForText(one, 'APPLY AS CODER');
  await one.waitForTimeout(500);
  await one.keyboard.press('Enter');
  await web.waitForText(one, coder[0][0]);
  await web.typeKeys(one, coder[0][1]);
  await one.waitForFunction(() => window.ravivozu.saves > 0 && !window.ravivozu.saving);
  await three.waitForFunction(() => !!document.querySelector('#kept-forms li[data-form="QRB-APP.FRM"]'));
  const written = await entryOf('QRB-APP.FRM');
  assert.ok(/being written in another tab/.test(written.text) && !written.deletable,
            'a form another tab writes is offered for deletion: ' + JSON.stringify(written));
  assert.strictEqual(await three.evaluate(() => RavivozuForms.remove('QRB-APP.FRM')), false);
  const partial = await web.download(three, '#kept-forms li[data-form="QRB-APP.FRM"] a');
  await one.keyboard.press('Control+c');
  await web.ended(one);
  await three.waitForFunction(() => {
    const item = document.querySelector('#kept-forms li[data-form="QRB-APP.FRM"]');
    return item && item.querySelector('button');
  });
  const left = await entryOf('QRB-APP.FRM');
  assert.ok(/unfinished/.test(left.text), 'the form left is not marked unfinished: ' + left.text);
  const kept = await web.download(one, '#kept-forms li[data-form="QRB-APP.FRM"] a');
  assert.ok(kept.length >= partial.length && kept.subarray(0, partial.length).equals(partial),
            'the form another tab was writing is not whole');
  console.log('ok: a form another tab writes is listed as it goes and kept from deletion');
});
