// Sending a form to the group, as the settings file the page is built with says: with an
// address, each form offers the download, then an e-mail whose subject names the file and whose
// short body says the form and the sample work are attached; where the browser shares files (a
// phone's share sheet, faked here), a share of the form's own bytes comes first; built without
// settings, the download alone, and no error. The end says what to do with the form, with the
// settings' line. An address is taken only when it is one plain address: the build refuses a
// file with any other, and the page ignores one the host serves in its place.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./lib');

const ADDRESS = 'forms@qrb.example';
const LINE = 'The group reads its forms every Sunday.';

// A context whose page of `site` has the artist's form kept in its storage, loaded again so
// that the list shows it; with `served`, the host serves that as the settings file.
async function withKeptForm(browser, site, form, served, init) {
  const context = await browser.newContext({ acceptDownloads: true, serviceWorkers: 'block' });
  context.warnings = [];
  context.on('console', (message) => {
    // Said by each load of the page, and it is loaded twice.
    if (message.type() === 'warning' && message.text().startsWith('settings.json') &&
        !context.warnings.includes(message.text()))
      context.warnings.push(message.text());
  });
  if (served) {
    await context.route('**/settings.json', (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify(served) }));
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

// Addresses, and whether they are one plain address, which the build and the page both take.
const ADDRESSES = [
  [ADDRESS, true], ['a.b+c_d-e@x-y.qrb.example', true], [` ${ADDRESS} `, true],
  [`${ADDRESS}?cc=x@y.example`, false], [`${ADDRESS}#x`, false], ['forms@qrb\u202E.example', false],
  ['forms\u0000@qrb.example', false], ['forms/x@qrb.example', false], ['a@b@qrb.example', false],
  ['forms@qrb.example\r\nBcc: x@y.example', false], ['forms%40@qrb.example', false],
  ['Quorbel <forms@qrb.example>', false], ['forms@', false], ['.forms@qrb.example', false],
];
// Settings files of other shapes, and what the build says of each it refuses.
const FILES = [
  ['{}', null], ['{"line": "Sundays."}', null], ['{"email": "", "line": ""}', null],
  ['forms@qrb.example', 'is not JSON'], ['["forms@qrb.example"]', 'is not one object'],
  ['{"e-mail": "forms@qrb.example"}', 'names "e-mail"'], ['{"email": 3}', 'as no string'],
  ['{"line": ["a", "b"]}', 'as no string'],
];

web.withBrowser(async ({ site, browser, pageDir, srcDir }) => {
  const form = fs.readFileSync(path.join(srcDir, 'tests/data/forms/artist.frm'));

  // The build's check, each address and each shape of file.
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ravivozu-page-'));
  try {
    for (const [email, plain] of ADDRESSES) {
      const refused = web.buildSettings(srcDir, scratch, JSON.stringify({ email }));
      if (plain) assert.strictEqual(refused, null, JSON.stringify(email));
      else assert.ok(refused && refused.includes('is not one plain e-mail address'),
                     `${JSON.stringify(email)}: ${refused}`);
    }
    for (const [text, said] of FILES) {
      const refused = web.buildSettings(srcDir, scratch, text);
      if (said === null) assert.strictEqual(refused, null, text);
      else assert.ok(refused && refused.includes(said), `${text}: ${refused}`);
    }
    // Taken: beside index.html, which names it, as the page reads it (the build reads JSON more
    // freely than a browser does); without: neither.
    const loose = '{"email": " forms@qrb.example ", /* ours */ "line": "Sundays.",}';
    assert.strictEqual(web.buildSettings(srcDir, scratch, loose), null);
    assert.deepStrictEqual(JSON.parse(fs.readFileSync(path.join(scratch, 'settings.json'), 'utf8')),
                           { email: ADDRESS, line: 'Sundays.' });
    assert.ok(fs.readFileSync(path.join(scratch, 'index.html'), 'utf8')
      .includes('<meta name="ravivozu-settings" content="settings.json">'));
    assert.strictEqual(web.buildSettings(srcDir, scratch, null), null);
    assert.ok(!fs.existsSync(path.join(scratch, 'settings.json')), 'a settings file left behind');
    assert.ok(fs.readFileSync(path.join(scratch, 'index.html'), 'utf8')
      .includes('<meta name="ravivozu-settings" content="">'));
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }

  let page;
  const withSettings = await web.serveWithSettings(pageDir, srcDir, { email: ADDRESS, line: LINE });
  try {
    // An address set: download, then mail.
    page = await withKeptForm(browser, withSettings, form);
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

    // The page's own check of what the host serves in the built file's place: an address that
    // is not one plain address is not taken, and the console says so.
    for (const [email, plain] of ADDRESSES) {
      page = await withKeptForm(browser, withSettings, form, { email });
      assert.deepStrictEqual(await choices(page), plain ? ['a', 'mail'] : ['a'], JSON.stringify(email));
      assert.deepStrictEqual(page.context().warnings, plain ? [] : [`settings.json: ` +
                             `${JSON.stringify(email)} is not one plain e-mail address, so the ` +
                             'page offers no mail']);
      await page.context().close();
    }

    // A browser that shares files: share first, with the form's own bytes and name.
    page = await withKeptForm(browser, withSettings, form, null, () => {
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
  } finally {
    withSettings.close();
  }

  // Built without settings: the download alone, nothing said of it.
  const errors = [];
  page = await withKeptForm(browser, site, form, null);
  page.on('pageerror', (error) => errors.push(error.message));
  assert.deepStrictEqual(await choices(page), ['a']);
  const download = await web.download(page, '#kept-forms a[download]');
  assert.ok(download.equals(form), 'the download is not the form');
  assert.strictEqual(await page.$('#forms .problem'), null);
  assert.deepStrictEqual(errors, []);
  console.log('ok: mail with a short body, share with the form\'s bytes, download alone ' +
              'without settings; ' + ADDRESSES.length + ' addresses and ' + FILES.length +
              ' files through the build and the page');
});
