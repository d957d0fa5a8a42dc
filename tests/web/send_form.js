// Sending a form to the group, as the settings file beside the page says: with an address, each
// form offers an e-mail whose body is the form's text (its code-page-437 bytes decoded, line for
// line) and whose subject names the file, before the download; where the browser shares files
// (a phone's share sheet, faked here), a share of the form's own bytes comes first; with no
// settings file, the download alone, and no error. The settings' line is shown at the end.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./lib');

// Code page 437's glyphs for the bytes above 7Fh that artist.frm holds.
const HIGH = { 0x81: '\u00FC', 0xC4: '\u2500', 0xE1: '\u00DF', 0xFE: '\u25A0' };

function decoded(bytes) {
  return Array.from(bytes, (b) => (b < 0x80 ? String.fromCharCode(b) : HIGH[b])).join('');
}

const ADDRESS = 'forms@qrb.example';
const LINE = 'The group reads its forms every Sunday.';

// A context whose page has `settings` as its settings file (null: none) and the artist's form
// kept in its storage, loaded again so that the list shows it.
async function withKeptForm(browser, site, form, settings, init) {
  const context = await browser.newContext({ acceptDownloads: true, serviceWorkers: 'block' });
  if (settings) {
    await context.route('**/settings.json', (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify(settings) }));
  }
  if (init) await context.addInitScript(init);
  const page = await web.openPage(context, site, '?NOSOUND');
  await page.evaluate((bytes) => FS.writeFile('/forms/AB-APP.FRM', new Uint8Array(bytes)),
                      Array.from(form));
  await page.waitForFunction(() => window.ravivozu.saves > 0 && !window.ravivozu.saving);
  await page.reload();
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  return page;
}

const choices = (page) => page.$$eval('#kept-forms li .choices > *', (items) =>
  items.map((item) => item.className || item.tagName.toLowerCase()));

web.withBrowser(async ({ site, browser, srcDir }) => {
  const form = fs.readFileSync(path.join(srcDir, 'tests/data/forms/artist.frm'));

  // An address set: mail, then download.
  let page = await withKeptForm(browser, site, form, { email: ADDRESS, line: LINE });
  assert.deepStrictEqual(await choices(page), ['mail', 'a']);
  const href = new URL(await page.getAttribute('#kept-forms a.mail', 'href'));
  assert.strictEqual(href.protocol + href.pathname, 'mailto:' + ADDRESS);
  const query = new URLSearchParams(href.search.replace(/\+/g, '%2B'));
  assert.strictEqual(query.get('subject'), 'Application form AB-APP.FRM');
  assert.strictEqual(query.get('body'), decoded(form), 'the mail body is not the form');
  // At the end: the settings' line, and each file offered once.
  await page.click('#screen');
  await web.waitForText(page, 'Press Enter', 60);
  await page.keyboard.press('Enter');
  await web.waitForText(page, 'APPLY AS CODER');
  await page.waitForTimeout(500);
  await page.keyboard.press('Escape');
  await web.ended(page);
  assert.ok((await page.textContent('#forms')).includes(LINE), 'the settings\' line is not shown');
  const offered = await page.$$eval('#forms a[download]', (links) => links.map((a) => a.download));
  assert.deepStrictEqual(offered, ['AB-APP.FRM']);
  await page.context().close();

  // An address that would add to the mail is not taken.
  page = await withKeptForm(browser, site, form, { email: `${ADDRESS}?cc=x@y.example` });
  assert.deepStrictEqual(await choices(page), ['a']);
  await page.context().close();

  // A browser that shares files: share first, with the form's own bytes and name.
  page = await withKeptForm(browser, site, form, { email: ADDRESS }, () => {
    navigator.canShare = (data) => !!(data && data.files && data.files.length);
    navigator.share = async (data) => {
      const file = data.files[0];
      window.shared = { name: file.name, bytes: Array.from(new Uint8Array(await file.arrayBuffer())) };
    };
  });
  assert.deepStrictEqual(await choices(page), ['share', 'mail', 'a']);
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
  console.log('ok: mail with the form as its body, share with its bytes, download alone ' +
              'without settings');
});
