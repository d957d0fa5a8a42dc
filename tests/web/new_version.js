// A new version of the page put on the site under an open tab, in Chromium and Firefox: the
// tab's run goes on with the version it loaded (no file of the page is fetched after its load,
// the audio output's among them), a load still under way goes on with the version it began
// with, the tab is told in one line that a new version is ready, and a reload with the network
// gone runs the new version whole, kept alone.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./lib');

const NOTICE = 'A new version is ready: reload when this run is over.';
const versionOf = (dir) =>
  /const VERSION = '([^']+)'/.exec(fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8'))[1];
const ready = (page) =>
  page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');

// One browser's side, on a site of its own: `open(site, query, ready)` gives a page of it, loaded
// up to the start screen unless `ready` is false; `plays`, the browser plays sound with no screen
// (headless Firefox makes the audio output but plays nothing).
async function newVersionUnderTab(where, pageDir, open, plays) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ravivozu-site-'));
  fs.cpSync(pageDir, dir, { recursive: true });
  const site = await web.serve(dir);
  try {
    const page = await open(site);
    const first = versionOf(dir);
    await web.until(page, async (version) => navigator.serviceWorker.controller &&
      (await caches.keys()).includes('ravivozu-page-' + version) &&
      !!await caches.match('ravivozu.wasm'), first);
    await page.reload();
    await ready(page);
    // A load that never ends (a file of the page shown alone never says its load is over).
    const loading = await open(site, 'page.css', false);

    // The new version: its style, its audio output and its worker's version changed.
    const second = first + '-2';
    fs.appendFileSync(path.join(dir, 'page.css'), '\n/* version 2 */\n');
    fs.appendFileSync(path.join(dir, 'ravivozu-audio.js'), '\n// version 2\n');
    const worker = path.join(dir, 'service-worker.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(first, second));

    await page.click('#screen');
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    assert.strictEqual(await web.until(page, () => {
      const line = document.getElementById('new-version');
      return !line.hidden && line.textContent;
    }), NOTICE, where);
    const ofTheLoad = await loading.evaluate(async () =>
      (await (await fetch('ravivozu-audio.js')).text()).includes('version 2'));
    assert.strictEqual(ofTheLoad, false, where + ': a load under way was given the new version');
    await loading.close();
    await web.waitForText(page, 'Press Enter', 60);
    await page.keyboard.press('Enter');
    await web.waitForText(page, 'APPLY AS CODER');
    await page.waitForTimeout(500);
    await page.keyboard.press('Escape');
    await web.ended(page, 90);
    const run = await page.evaluate(() => ({
      late: performance.getEntriesByType('resource')
        .filter((entry) => entry.startTime > window.ravivozu.startedAt &&
                           !/settings\.json|service-worker\.js|icon-\d+\.png/.test(entry.name))
        .map((entry) => entry.name),
      audio: window.ravivozu.audio }));
    assert.deepStrictEqual(run.late, [], where + ': fetched during the run');
    assert.ok(run.audio && (!plays || run.audio.played > 0), where + ': no sound played');

    site.down = true;
    await page.reload();
    const kept = await web.until(page, async () => window.ravivozu &&
      window.ravivozu.phase === 'ready' &&
      (await caches.keys()).filter((name) => name.startsWith('ravivozu-page-')).length === 1 &&
      { caches: (await caches.keys()).filter((name) => name.startsWith('ravivozu-page-')),
        style: await (await fetch('page.css')).text(),
        output: await (await fetch('ravivozu-audio.js')).text() });
    assert.deepStrictEqual(kept.caches, ['ravivozu-page-' + second], where);
    assert.ok(kept.style.includes('version 2') && kept.output.includes('version 2'),
              where + ': offline, not the new version whole');
    await web.toMenu(page);
    console.log(`ok: ${where}: the tab ran ${first} to its end, told of ${second}, which a ` +
                'reload with no network ran whole');
  } finally {
    site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

web.withBrowser(async ({ browser, pageDir }) => {
  const firefox = await web.firefox();
  let context = null;
  try {
    await Promise.all([
      newVersionUnderTab('Chromium', pageDir, async (site, query = '', ready = true) => {
        context = context || await browser.newContext();
        if (ready) return web.openPage(context, site, query);
        const page = await context.newPage();
        await page.goto(site.url + query);
        return page;
      }, true),
      newVersionUnderTab('Firefox', pageDir, (site, query, ready) =>
        firefox.openPage(site, query, { ready }), false)]);
  } finally {
    await firefox.close();
  }
});
