// Forms kept by an earlier version of the page, in its one database for the whole folder, are
// listed and offered after an update: each under its own name, or beside a different form of
// that name under the next free one; the same form twice is kept once; the old database goes.
'use strict';
const assert = require('assert');
const web = require('./lib');

web.withBrowser(async ({ site, browser }) => {
  const context = await browser.newContext();
  const page = await web.openPage(context, site, '?NOSOUND');
  // The folder as the earlier page left it, and a newer form under one of its names.
  await page.evaluate(() => new Promise((resolve, reject) => {
    const bytes = (text) => new TextEncoder().encode(text);
    const older = indexedDB.open('/forms', 21);
    older.onupgradeneeded = () => older.result.createObjectStore('FILE_DATA');
    older.onerror = () => reject(older.error);
    older.onsuccess = () => {
      const tx = older.result.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      const at = new Date(2026, 11, 24, 20, 15);
      store.put({ timestamp: at, mode: 0o40777 }, '/forms');
      store.put({ timestamp: at, mode: 0o100666, contents: bytes('old ab\r\n') }, '/forms/AB-APP.FRM');
      store.put({ timestamp: at, mode: 0o100666, contents: bytes('same\r\n') }, '/forms/CD-APP.FRM');
      store.put({ timestamp: at, mode: 0o100666, contents: bytes('partial') }, '/forms/QRB-APP.FRM');
      tx.oncomplete = () => {
        older.result.close();
        const r = indexedDB.open('ravivozu-forms', 1);
        r.onsuccess = () => {
          const tx2 = r.result.transaction('files', 'readwrite');
          tx2.objectStore('files').put({ bytes: bytes('new ab\r\n'), date: Date.now() }, 'AB-APP.FRM');
          tx2.objectStore('files').put({ bytes: bytes('same\r\n'), date: Date.now() }, 'CD-APP.FRM');
          tx2.oncomplete = () => {
            r.result.close();
            resolve();
          };
        };
      };
    };
  }));
  await page.reload();
  await page.waitForFunction(() => window.ravivozu.phase === 'ready');
  const listed = await page.$$eval('#kept-forms li', (items) => items.map((li) => li.dataset.form));
  assert.deepStrictEqual(listed, ['AB-APP-2.FRM', 'AB-APP.FRM', 'CD-APP.FRM', 'QRB-APP.FRM']);
  const text = async (name) =>
    (await web.download(page, `#kept-forms li[data-form="${name}"] a`)).toString('latin1');
  assert.strictEqual(await text('AB-APP.FRM'), 'new ab\r\n');
  assert.strictEqual(await text('AB-APP-2.FRM'), 'old ab\r\n');
  assert.strictEqual(await text('QRB-APP.FRM'), 'partial');
  const partial = await page.textContent('#kept-forms li[data-form="QRB-APP.FRM"]');
  assert.ok(/unfinished, last written 2026-12-24 20:15/.test(partial), partial);
  const names = await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name));
  assert.ok(!names.includes('/forms'), 'the old database is still there: ' + names);
  console.log('ok: the earlier page\'s forms listed as ' + listed.join(', '));
});
