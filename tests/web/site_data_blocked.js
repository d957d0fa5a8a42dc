// A browser set to keep no site data, Chromium and Firefox: the page starts, says in one plain
// sentence that it keeps no files, and a whole coder's application finishes with the form
// offered byte for byte; nothing the page runs throws.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./lib');
const { REFUSED } = require('./support/refusals');

web.withBrowser(async ({ site, srcDir }) => {
  const expected = fs.readFileSync(path.join(srcDir, 'tests/data/forms/coder.frm'));
  async function check(where, page) {
    await web.coderRun(page, srcDir);
    assert.strictEqual(await page.textContent('#status'), 'The run ended: finished.', where);
    assert.strictEqual(await page.textContent('#forms .unkept'), REFUSED, where);
    const form = await page.download('#final-form a[download]');
    assert.ok(form.equals(expected), where + ': the form is not coder.frm:\n' +
              form.toString('latin1'));
    console.log(`ok: ${where}: the form offered byte for byte`);
  }
  const chromium = await web.persistentChromium(
    { profile: { default_content_setting_values: { cookies: 2 } } });
  const firefox = await web.firefox({ 'network.cookie.cookieBehavior': 2 });
  try {
    const errors = [];
    const page = await chromium.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    page.download = (selector) => web.download(page, selector);
    await page.goto(site.url + '?NOSOUND');
    await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
    await Promise.all([check('Chromium, site data blocked', page),
                       check('Firefox, site data blocked', await firefox.openPage(site, '?NOSOUND'))]);
    assert.deepStrictEqual(errors, []);
  } finally {
    await chromium.close();
    await firefox.close();
  }
});
