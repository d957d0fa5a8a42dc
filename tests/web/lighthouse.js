// The page as Lighthouse (an auditor nobody here wrote) measures its load, on a desktop and on
// an emulated phone: nothing on the page moves as it starts (cumulative layout shift under
// 0.02), the browser's console has no error (the page as `./dev.sh web` builds it, without the
// group's settings file, asks for none), and its accessibility and best practices score in
// full. Its speed is left to the benchmarks: it depends on the machine and the host.
'use strict';
const assert = require('assert');
const { chromium } = require('playwright-core');
const web = require('./lib');

web.withBrowser(async ({ site }) => {
  const { default: lighthouse, desktopConfig } = await import('lighthouse');
  // Lighthouse drives a Chromium of its own through its debugging port.
  const port = await freePort();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', `--remote-debugging-port=${port}`],
  });
  try {
    const found = [];
    for (const [label, config] of [['phone', undefined], ['desktop', desktopConfig]]) {
      const { lhr } = await lighthouse(site.url, {
        port, logLevel: 'error', output: 'json',
        onlyCategories: ['accessibility', 'best-practices', 'performance'],
      }, config);
      const shift = lhr.audits['cumulative-layout-shift'].numericValue;
      const errors = lhr.audits['errors-in-console'].details.items.map((item) => item.description);
      const scores = ['accessibility', 'best-practices']
        .map((name) => [name, Math.round(lhr.categories[name].score * 100)]);
      console.log(`${label}: layout shift ${shift}, console errors ${errors.length}, ` +
                  scores.map(([name, score]) => `${name} ${score}`).join(', ') +
                  `, performance ${Math.round(lhr.categories.performance.score * 100)}`);
      if (!(shift < 0.02)) found.push(`${label}: layout shift ${shift}`);
      for (const error of errors) found.push(`${label}: console error ${error}`);
      for (const [name, score] of scores)
        if (score !== 100) found.push(`${label}: ${name} ${score}`);
    }
    assert.deepStrictEqual(found, [], 'Lighthouse finds the load wanting');
  } finally {
    await browser.close();
  }
  console.log('ok: Lighthouse on a phone and a desktop: no layout shift, no console error, ' +
              'accessibility and best practices 100');
});

// A loopback port nothing listens on now.
function freePort() {
  const server = require('net').createServer();
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  }));
}
