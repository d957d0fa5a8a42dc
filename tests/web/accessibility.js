// The page as axe-core (an accessibility checker nobody here wrote) sees it, in Chromium on a
// desktop and on a phone and in Firefox: at the start, at the menu, at a question, and at the
// end with the form offered, not one of its rules is broken (landmarks and a heading, names
// and roles, contrast, the size of what is tapped).
'use strict';
const assert = require('assert');
const fs = require('fs');
const web = require('./lib');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// What axe finds broken on the page as it is now, one line a rule with where.
async function broken(page) {
  await page.evaluate(AXE);
  return page.evaluate(async () => (await axe.run(document, { resultTypes: ['violations'] }))
    .violations.map((rule) => `${rule.impact} ${rule.id}: ${rule.help} ` +
                              rule.nodes.map((node) => node.target.join(' ')).join(', ')));
}

// Audits the page at each moment of a run as far as `last` ('end': a whole coder's run).
async function auditRun(page, label, srcDir, last = 'end') {
  const found = [];
  const audit = async (moment) => {
    for (const line of await broken(page)) found.push(`${label}, ${moment}: ${line}`);
  };
  await audit('start');
  await web.toMenu(page);
  await audit('menu');
  await page.keyboard.press('Enter');
  await web.waitForText(page, 'Type your Handle.');
  await audit('question');
  if (last === 'end') {
    await web.answerQuestions(page, srcDir);
    await web.ended(page);
    await audit('end');
  }
  return found;
}

web.withBrowser(async ({ site, browser, srcDir }) => {
  const found = [];
  const chromium = [
    ['desktop', { viewport: { width: 1366, height: 768 } }],
    ['phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                hasTouch: true }],
  ];
  await Promise.all(chromium.map(async ([label, options]) => {
    const context = await browser.newContext(options);
    found.push(...await auditRun(await web.openPage(context, site, '?NOSOUND'), label, srcDir));
    await context.close();
  }));
  const firefox = await web.firefox();
  try {
    found.push(...await auditRun(await firefox.openPage(site, '?NOSOUND'), 'Firefox', srcDir,
                                 'question'));
  } finally {
    await firefox.close();
  }
  assert.deepStrictEqual(found, [], 'axe-core finds rules broken');
  console.log('ok: axe-core finds nothing broken at the start, the menu, a question and the ' +
              'end, on a desktop and a phone, nor in Firefox up to a question');
});
