// For those who listen, where a run goes fast: each question is said even when its answer is
// typed at once (before the screen stands still); the exit's picture drawn with letters and
// its artists' tags are not read out, the words around them are; the end is said once (the
// status line is no live region of its own) and the focus goes to the first choice of the form
// offered.
'use strict';
const assert = require('assert');
const web = require('./lib');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext();
  const page = await web.openPage(context, site, '?NOSOUND');
  const said = () => page.evaluate(() => window.ravivozu.said.map((s) => s.text));
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  const answers = web.coderAnswers(srcDir).slice(0, 6);
  for (const [question, keys] of answers) {
    await web.waitForText(page, question);
    await web.typeKeys(page, keys);
  }
  const heard = (await said()).join(' | ');
  for (const [question] of answers)
    assert.ok(heard.includes(question), `"${question}" was not said: ${heard}`);

  // The exit, through Esc at the menu of a second run.
  await page.keyboard.press('Control+c');
  await web.ended(page);
  await page.click('#again');
  await web.waitForText(page, 'Press Enter', 60);
  await page.keyboard.press('Enter');
  await web.waitForText(page, 'APPLY AS CODER');
  await page.waitForTimeout(500);
  const before = (await said()).length;
  await page.keyboard.press('Escape');
  await web.ended(page);
  const exit = (await said()).slice(before);
  const words = exit.join(' ').split(/\s+/);
  assert.deepStrictEqual(words.filter((word) => /[$`]/.test(word)), [], 'art read out');
  assert.ok(!words.includes('brx') && !words.some((word) => word.includes('VeLD.')),
            'a tag read out: ' + exit.join(' | '));
  assert.ok(exit.some((text) => text.includes('see you in the scene')), exit.join(' | '));
  assert.strictEqual(exit.filter((text) => text.includes('The run ended')).length, 1);
  assert.strictEqual(await page.$('#status[role], #status[aria-live]'), null);
  // The first run's form, the one offered.
  assert.deepStrictEqual(await page.evaluate(() => [document.activeElement.textContent,
    document.activeElement.closest('[data-form]').dataset.form]), ['Download', 'QRB-APP.FRM']);
  console.log('ok: ' + exit.join(' | '));
});
