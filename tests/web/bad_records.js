// Records of the page's store that are no form, planted by another page of the same site (or
// left by a damaged store): each is passed over and named once in one line of the console,
// and never stops the page; the forms among them are listed as ever, before the page loads and
// when another tab says it changed the store while the page is open, and a run keeps its form.
'use strict';
const assert = require('assert');
const web = require('./lib');

// Puts records into the store from a page of the site that is not the program's.
function plant(records) {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open('ravivozu-forms', 1);
    r.onupgradeneeded = () => r.result.createObjectStore('files');
    r.onerror = () => reject(r.error);
    r.onsuccess = () => {
      const tx = r.result.transaction('files', 'readwrite');
      const bytes = (text) => new TextEncoder().encode(text);
      for (const [name, value] of records) {
        const record = value === 'form' ? { bytes: bytes('A form\r\n<EOF>\r\n'), date: Date.now() }
                                        : value;
        tx.objectStore('files').put(record, name);
      }
      tx.oncomplete = () => {
        r.result.close();
        new BroadcastChannel('ravivozu-forms').postMessage('changed');
        resolve();
      };
    };
  });
}

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  const other = await context.newPage();
  await other.goto(site.url + 'manifest.webmanifest');
  await other.evaluate(plant, [
    ['', 'form'], ['.', 'form'], ['..', 'form'], ['a/b', 'form'], ['NUL\u0000.FRM', 'form'],
    ['NOBYTES.FRM', { date: 5 }], ['NULL.FRM', null], ['TEXT.FRM', { bytes: 'A form' }],
    [7, 'form'], [['LIST'], 'form'], ['AB-APP.FRM', 'form'],
  ]);
  const warnings = [];
  const page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'warning') warnings.push(message.text());
  });
  page.on('pageerror', (error) => warnings.push('error: ' + error.message));
  await page.goto(site.url + '?NOSOUND');
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  const listed = () => page.$$eval('#kept-forms li', (items) => items.map((li) => li.dataset.form));
  assert.deepStrictEqual(await listed(), ['AB-APP.FRM']);
  // In the store's order of keys: numbers before strings before arrays.
  assert.deepStrictEqual(warnings, ['Passed over in the page\'s storage, being no form: 7, "", ' +
    '".", "..", "NOBYTES.FRM", "NUL\\u0000.FRM", "NULL.FRM", "TEXT.FRM", "a/b", ["LIST"]'],
  'what the console was told');

  // Planted while the page is open, with word to its tabs.
  await other.evaluate(plant, [['..', { bytes: 5 }], ['CD-APP.FRM', 'form']]);
  await page.waitForFunction(() => document.querySelectorAll('#kept-forms li').length === 2);
  assert.deepStrictEqual(await listed(), ['AB-APP.FRM', 'CD-APP.FRM']);
  assert.strictEqual(warnings.length, 1, 'a record was named again: ' + warnings.join('\n'));

  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir, 3);
  await page.keyboard.press('Control+c');
  await web.ended(page);
  assert.deepStrictEqual(await listed(), ['AB-APP.FRM', 'CD-APP.FRM', 'QRB-APP.FRM']);
  assert.strictEqual(await page.evaluate(() => window.ravivozu.storageError), null);
  console.log('ok: ' + warnings[0]);
});
