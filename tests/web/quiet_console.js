// A plain load of the page logs no error or warning in the browser's console: the first visit,
// a reload, and a reload with the network gone (Chromium), a first visit in Firefox, for a page
// built without the group's settings file (which asks for none, so one the host puts beside it
// is not read) and for one built with it (whose address is still offered with no network).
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

web.withBrowser(async ({ site, browser, pageDir, srcDir }) => {
  // Built without settings: quiet with a network and without one, and no settings asked for,
  // not even of a host that has a file beside the page.
  {
    const context = await watched(browser);
    await context.route('**/settings.json', (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify({ email: ADDRESS }) }));
    const page = await context.newPage();
    const asked = [];
    const loadUnasked = async () => {
      assert.strictEqual(await load(page, site), null, 'a file beside the page was read');
      asked.push(...await page.evaluate(() => performance.getEntriesByType('resource')
        .map((entry) => entry.name).filter((name) => name.includes('settings'))));
    };
    await loadUnasked();
    await kept(page);
    await loadUnasked();
    await context.setOffline(true);
    await loadUnasked();
    assert.deepStrictEqual(context.logged, [], 'the console was not quiet');
    assert.deepStrictEqual(asked, [], 'a page built without settings asked for them');
    await context.close();
  }

  // Built with the group's settings: quiet too, and the address kept for offline use.
  const withSettings = await web.serveWithSettings(pageDir, srcDir, { email: ADDRESS });
  try {
    const context = await watched(browser);
    const page = await context.newPage();
    assert.strictEqual((await load(page, withSettings)).email, ADDRESS);
    await kept(page);
    await load(page, withSettings);
    await context.setOffline(true);
    assert.strictEqual((await load(page, withSettings)).email, ADDRESS,
                       'the address was lost offline');
    assert.deepStrictEqual(context.logged, [], 'a page with settings was not quiet');
    await context.close();

    // Firefox, a first visit of each.
    const firefox = await web.firefox();
    try {
      for (const [served, email] of [[site, null], [withSettings, ADDRESS]]) {
        const page = await firefox.openPage(served);
        await page.waitForTimeout(500);
        assert.deepStrictEqual(page.logged.filter((line) => /^(error|warn|uncaught)/.test(line)),
                               [], 'Firefox\'s console was not quiet');
        const settings = await page.evaluate(() => window.ravivozu.settings);
        assert.strictEqual(settings && settings.email, email, 'Firefox\'s settings');
      }
    } finally {
      await firefox.close();
    }
  } finally {
    withSettings.close();
  }
  console.log('ok: no error or warning in the console at a first visit, a reload and offline ' +
              '(and in Firefox), built with settings and without; none asked for without');
});
