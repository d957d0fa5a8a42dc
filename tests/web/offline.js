// After one visit the page's files are kept by its service worker: with the network gone, a
// reload starts the run and keeps a form (new versions: new_version.js).
'use strict';
const assert = require('assert');
const web = require('./lib');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  let page = await web.openPage(context, site, '?NOSOUND');
  // Only once the worker is active are the files kept: a visit closed while it still installs
  // leaves nothing to start from offline.
  await web.until(page, async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    // Kept in full: the run's first and last files.
    return !!(registration && registration.active && navigator.serviceWorker.controller &&
              await caches.match('index.html') && await caches.match('ravivozu.wasm'));
  });
  await page.close();

  await context.setOffline(true);
  page = await web.openPage(context, site, '?NOSOUND');
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.answerQuestions(page, srcDir, 3);
  await page.keyboard.press('Control+c');
  await web.ended(page, 10);
  const form = (await web.download(page, '#kept-forms a[download]')).toString('latin1');
  assert.ok(form.includes("John O'Brien\r\n"), 'the offline run kept no form:\n' + form);
  await page.close();
  console.log('ok: offline the page started from its kept files and kept a form');
});
