// A plain load of the page logs no error or warning in the browser's console: the first visit,
// a reload, and a reload with the network gone (Chromium), a first visit in Firefox. The
// group's settings file stays optional and true offline: a host without one is taken as
// none, quietly, once the page's worker is there; the address of one is still offered with no
// network, and is gone offline too once the host has taken it away.
'use strict';
const assert = require('assert');
const web = require('./lib');

const ADDRESS = 'forms@qrb.example';

// A context whose console lines of error or warning level (and the page's uncaught errors) are
// gathered in context.logged.
async function watched(browser) {
  const context = await browser.newContext();
  context.logged = [];
  context.on('console', (message) => {
    if (['error', 'warning'].includes(message.type()))
      context.logged.push(`${message.type()}: ${message.text()} (${message.location().url})`);
  });
  context.on('weberror', (error) => context.logged.push('uncaught: ' + error.error().message));
  return context;
}

// The page loaded (again) in `page`, up to its start screen; what it took for its settings.
async function load(page, site) {
  await page.goto(site.url);
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  return page.evaluate(() => window.ravivozu.settings);
}

const kept = (page) => web.until(page, async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return registration && registration.active && navigator.serviceWorker.controller &&
         await caches.match('index.html') && await caches.match('ravivozu.wasm');
});

// Serves the group's settings as `settings` (null: the host has no such file).
async function hostSettings(context, settings) {
  await context.unroute('**/settings.json');
  await context.route('**/settings.json', (route) => settings
    ? route.fulfill({ contentType: 'application/json', body: JSON.stringify(settings) })
    : route.fulfill({ status: 404, body: '' }));
}

web.withBrowser(async ({ site, browser }) => {
  // The page as built: quiet with a network and without one.
  {
    const context = await watched(browser);
    const page = await context.newPage();
    assert.deepStrictEqual(await load(page, site), { email: '', line: '' });
    await kept(page);
    await load(page, site);
    await context.setOffline(true);
    await load(page, site);
    assert.deepStrictEqual(context.logged, [], 'the console was not quiet');
    await context.close();
  }

  // The host's own settings: kept for offline use, and given up when the host gives them up.
  // A host with no settings file is logged once by the browser, on the visit before the page's
  // worker is there; after that, online and offline, nothing.
  {
    const context = await watched(browser);
    const page = await context.newPage();
    await hostSettings(context, { email: ADDRESS });
    await load(page, site);
    await kept(page);
    await context.setOffline(true);
    assert.strictEqual((await load(page, site)).email, ADDRESS, 'the address was lost offline');
    await context.setOffline(false);
    await hostSettings(context, null);
    context.logged = [];
    assert.strictEqual(await load(page, site), null, 'settings taken away still in use');
    await context.setOffline(true);
    assert.strictEqual(await load(page, site), null, 'settings taken away still in use offline');
    assert.deepStrictEqual(context.logged, [], 'a host without settings is not quiet');
    await context.close();
  }

  // Firefox, a first visit.
  const firefox = await web.firefox();
  try {
    const page = await firefox.openPage(site);
    await page.waitForTimeout(500);
    assert.deepStrictEqual(page.logged.filter((line) => /^(error|warn|uncaught)/.test(line)), [],
                           'Firefox\'s console was not quiet');
  } finally {
    await firefox.close();
  }
  console.log('ok: no error or warning in the console at a first visit, a reload and offline ' +
              '(and in Firefox); the settings kept offline and given up with the host\'s');
});
