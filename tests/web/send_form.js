// Sending a form to the group, as the settings file beside the page says: with an address, each
// form offers the download, then an e-mail whose subject names the file and whose short body
// says the form and the sample work are attached; where the browser shares files (a phone's
// share sheet, faked here), a share of the form's own bytes comes first; with no settings
// file, the download alone, and no error. The end says what to do with the form, with the
// settings' line. An address is taken only when it is one plain address.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./lib');

const ADDRESS = 'forms@qrb.example';
const LINE = 'The group reads its forms every Sunday.';

// A context whose page has `settings` as its settings file (null: none) and the artist's form
// kept in its storage, loaded again so that the list shows it.
async function withKeptForm(browser, site, form, settings, init) {
  const context = await browser.newContext({ acceptDownloads: true, serviceWorkers: 'block' });
  context.warnings = [];
  context.on('console', (message) => {
    // Said by each load of the page, and it is loaded twice.
    if (message.type() === 'warning' && message.text().startsWith('settings.json') &&
        !context.warnings.includes(message.text()))
      context.warnings.push(message.text());
  });
  if (settings) {
    await context.route('**/settings.json', (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify(settings) }));
  }
  if (init) await context.addInitScript(init);
  const page = await web.openPage(context, site, '?NOSOUND');
  // Kept as a run of this tab keeps its form: its name taken first, then written.
  await page.evaluate(async (bytes) => {
    await RavivozuForms.claim('/forms/AB-APP.FRM');
    FS.writeFile('/forms/AB-APP.FRM', new Uint8Array(bytes));
  }, Array.from(form));
  await page.waitForFunction(() => window.ravivozu.saves > 0 && !window.ravivozu.saving);
  await page.reload();
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  return page;
}

const choices = (page) => page.$$eval('#kept-forms li .choices > *', (items) =>
  items.map((item) => item.className || item.tagName.toLowerCase()));

web.withBrowser(async ({ site, browser, srcDir }) => {
  const form = fs.readFileSync(path.join(srcDir, 'tests/data/forms/artist.frm'));

  // An address set: download, then mail.
  let page = await withKeptForm(browser, site, form, { email: ADDRESS, line: LINE });
  assert.deepStrictEqual(await choices(page), ['a', 'mail']);
  const href = new URL(await page.getAttribute('#kept-forms a.mail', 'href'));
  assert.strictEqual(href.protocol + href.pathname, 'mailto:' + ADDRESS);
  const query = new URLSearchParams(href.search.replace(/\+/g, '%2B'));
  assert.strictEqual(query.get('subject'), 'Application form AB-APP.FRM');
  assert.strictEqual(query.get('body'),
                     'My application form AB-APP.FRM is attached, with my sample work.');
  // At the end: what to do, the settings' line, and each file offered once.
  await page.click('#screen');
  await web.waitForText(page, 'Press Enter', 60);
  await page.keyboard.press('Enter');
  await web.waitForText(page, 'APPLY AS CODER');
  await page.waitForTimeout(500);
  await page.keyboard.press('Escape');
  await web.ended(page);
  assert.ok((await page.textContent('#forms')).includes(LINE), 'the settings\' line is not shown');
  assert.ok((await web.lastSaid(page)).endsWith(
    `Download your form, then e-mail it to ${ADDRESS} with your sample work.`));
  const offered = await page.$$eval('#forms a[download]', (links) => links.map((a) => a.download));
  assert.deepStrictEqual(offered, ['AB-APP.FRM']);
  await page.context().close();

  // An address that is not one plain address is not taken, and the console says so.
  const notPlain = [`${ADDRESS}?cc=x@y.example`, `${ADDRESS}#x`, 'forms@qrb\u202E.example',
                    'forms\u0000@qrb.example', 'forms/x@qrb.example', 'a@b@qrb.example',
                    'forms@qrb.example\r\nBcc: x@y.example', 'forms%40@qrb.example',
                    'Quorbel <forms@qrb.example>', 'forms@'];
  for (const email of notPlain) {
    page = await withKeptForm(browser, site, form, { email });
    assert.deepStrictEqual(await choices(page), ['a'], JSON.stringify(email));
    assert.deepStrictEqual(page.context().warnings, [`settings.json: ${JSON.stringify(email)} is ` +
                           'not one plain e-mail address, so the page offers no mail']);
    await page.context().close();
  }

  // A browser that shares files: share first, with the form's own bytes and name.
  page = await withKeptForm(browser, site, form, { email: ADDRESS }, () => {
    navigator.canShare = (data) => !!(data && data.files && data.files.length);
    navigator.share = async (data) => {
      const file = data.files[0];
      window.shared = { name: file.name, bytes: Array.from(new Uint8Array(await file.arrayBuffer())) };
    };
  });
  assert.deepStrictEqual(await choices(page), ['share', 'a', 'mail']);
  // Each as large as a key of the bar, for a thumb.
  const small = await page.$$eval('#kept-forms li .choices > *, #kept-forms li button', (all) =>
    all.map((control) => [control.textContent, control.getBoundingClientRect()])
      .filter(([, box]) => box.width < 44 || box.height < 44));
  assert.deepStrictEqual(small, [], 'controls smaller than 44x44');
  await page.click('#kept-forms button.share');
  await page.waitForFunction(() => window.shared);
  const shared = await page.evaluate(() => window.shared);
  assert.strictEqual(shared.name, 'AB-APP.FRM');
  assert.ok(Buffer.from(shared.bytes).equals(form), 'the shared file is not the form');
  await page.context().close();

  // No settings file: the download alone, nothing said of it.
  const errors = [];
  page = await withKeptForm(browser, site, form, null);
  page.on('pageerror', (error) => errors.push(error.message));
  assert.deepStrictEqual(await choices(page), ['a']);
  const download = await web.download(page, '#kept-forms a[download]');
  assert.ok(download.equals(form), 'the download is not the form');
  assert.strictEqual(await page.$('#forms .problem'), null);
  assert.deepStrictEqual(errors, []);
  console.log('ok: mail with a short body, share with the form\'s bytes, download alone ' +
              'without settings; ' + notPlain.length + ' addresses not taken');
});
