// Shared by the browser tests and benchmarks: the built page served on a free loopback port,
// Debian's Chromium driven by Playwright, and a typist who reads the program's screen.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const kinds = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// Serves the files of `dir` (the built page) on 127.0.0.1 at a port the system picks; while
// `down` is set, every request has its connection dropped, as with the network gone (the port
// stays held, so no other test's site can take it).
function serve(dir) {
  let site = null;
  const server = http.createServer((request, response) => {
    if (site.down) {
      request.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kinds[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    site = { url: `http://127.0.0.1:${server.address().port}/`, down: false,
             close: () => server.close() };
    resolve(site);
  }));
}

// The build's step that puts index.html into `dir` with the group's settings file `text`
// beside it (null: none), as `./dev.sh web` does with RAVIVOZU_PAGE_SETTINGS; what the build
// said when it refused the file (null when it took it).
function buildSettings(srcDir, dir, text) {
  let settings = '';
  if (text !== null) {
    settings = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'ravivozu-settings-')), 'settings.json');
    fs.writeFileSync(settings, text);
  }
  const run = spawnSync('cmake', [`-DPAGE_DIR=${dir}`, `-DSETTINGS=${settings}`,
                                  `-DINDEX=${path.join(srcDir, 'pc/web/page/index.html')}`,
                                  '-P', path.join(srcDir, 'pc/web/page_settings.cmake')],
                        { encoding: 'utf8' });
  if (settings) fs.rmSync(path.dirname(settings), { recursive: true });
  if (run.error) throw run.error;
  return run.status === 0 ? null : run.stderr.replace(/\s+/g, ' ').trim();
}

// A site of its own with the built page made again with the group's `settings` (an object),
// its worker's version with them; closing it removes the copy.
async function serveWithSettings(pageDir, srcDir, settings) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ravivozu-site-'));
  fs.cpSync(pageDir, dir, { recursive: true });
  const refused = buildSettings(srcDir, dir, JSON.stringify(settings));
  if (refused) throw new Error('the build refused the settings: ' + refused);
  const versioned = spawnSync('cmake', [`-DPAGE_DIR=${dir}`,
                                        `-DWORKER=${path.join(srcDir, 'pc/web/page/service-worker.js')}`,
                                        '-P', path.join(srcDir, 'pc/web/page_version.cmake')],
                              { encoding: 'utf8' });
  if (versioned.status !== 0) throw new Error('the worker was not versioned: ' + versioned.stderr);
  const site = await serve(dir);
  const close = site.close;
  site.close = () => {
    close();
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return site;
}

function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
}

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

// Runs `body(env)` with the page served and a browser open; env.pageDir and env.srcDir come from
// the command line: node TEST.js PAGE_DIR SOURCE_DIR [BUILD_DIR].
async function withBrowser(body) {
  const [pageDir, srcDir, buildDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
  if (!pageDir || !fs.existsSync(path.join(pageDir, 'ravivozu.wasm'))) fail('no built page in ' + pageDir);
  const site = await serve(pageDir);
  const browser = await launch();
  let code = 0;
  try {
    await body({ site, browser, pageDir, srcDir, buildDir });
  } catch (error) {
    console.error('FAIL: ' + (error && error.stack || error));
    code = 1;
  } finally {
    await browser.close();
    site.close();
  }
  process.exit(code);
}

// A page of the site with `query` (e.g. '?NOSOUND'), loaded and waiting for its first click;
// with `before`, a file of the site shown first in the same tab (something to go back to).
async function openPage(context, site, query = '', before = null) {
  const page = await context.newPage();
  if (before) await page.goto(site.url + before);
  page.on('pageerror', (error) => console.error('page error: ' + error.message));
  // Leaving a run asks first; the tests that leave say yes, and may look at what was asked.
  page.dialogs = [];
  page.on('dialog', (dialog) => {
    page.dialogs.push(dialog.type());
    dialog.accept();
  });
  await page.goto(site.url + query);
  await page.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
  return page;
}

// What the async `check(arg)` answers in the page once it is truthy, asked every 100 ms (also
// across the page's own reloads). Playwright's waitForFunction cannot take an async check: the
// promise it returns counts as truthy at once.
async function until(page, check, arg, seconds = 30) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    const answer = await page.evaluate(check, arg).catch(() => null);
    if (answer) return answer;
    await page.waitForTimeout(100);
  }
  throw new Error(`not so within ${seconds} s: ${check}`);
}

const screenText = (page) => page.evaluate(() => window.ravivozu.screenText());

// Waits until the program's screen shows `text`.
async function waitForText(page, text, seconds = 30) {
  await page.waitForFunction((t) => window.ravivozu.screenText().includes(t), text,
                             { timeout: seconds * 1000, polling: 50 });
}

const ended = (page, seconds = 60) =>
  page.waitForFunction(() => window.ravivozu.phase === 'ended', null,
                       { timeout: seconds * 1000, polling: 50 });

// The answers of tests/data/forms/KIND.keys: [question, keys] pairs.
function answersOf(srcDir, kind) {
  return fs.readFileSync(path.join(srcDir, `tests/data/forms/${kind}.keys`), 'utf8')
    .split('\n').filter((line) => line && !line.startsWith('#'))
    .map((line) => line.split('\t'));
}
const coderAnswers = (srcDir) => answersOf(srcDir, 'coder');

// The keys of one answer as typed: ['text', 'abc'] and ['key', 'Enter'] in order.
function keyParts(keys) {
  const parts = [];
  for (let rest = keys; rest.length > 0;) {
    if (rest[0] === '{') {
      const end = rest.indexOf('}');
      const name = namedKeys[rest.slice(1, end)];
      if (!name) throw new Error('unknown key ' + rest.slice(0, end + 1));
      parts.push(['key', name]);
      rest = rest.slice(end + 1);
    } else {
      const end = rest.indexOf('{') < 0 ? rest.length : rest.indexOf('{');
      parts.push(['text', rest.slice(0, end)]);
      rest = rest.slice(end);
    }
  }
  return parts;
}

const namedKeys = { Enter: 'Enter', Esc: 'Escape', BS: 'Backspace', Left: 'ArrowLeft' };

// Types one answer a key at a time; text goes through the page's text input as typed text
// (Playwright types a letter no US key has without a key press, as an input method would).
async function typeKeys(page, keys) {
  for (let rest = keys; rest.length > 0;) {
    if (rest[0] === '{') {
      const end = rest.indexOf('}');
      const name = namedKeys[rest.slice(1, end)];
      if (!name) throw new Error('unknown key ' + rest.slice(0, end + 1));
      await page.keyboard.press(name);
      rest = rest.slice(end + 1);
    } else {
      const character = String.fromCodePoint(rest.codePointAt(0));
      await page.keyboard.type(character);
      rest = rest.slice(character.length);
    }
    await page.waitForTimeout(20);
  }
}

// From the start click through the intro to the menu.
async function toMenu(page) {
  await page.click('#screen');
  await waitForText(page, 'Press Enter', 60);
  await page.keyboard.press('Enter');
  await waitForText(page, 'APPLY AS CODER');
  await page.waitForTimeout(500);  // keys pressed while the menu fades in are dropped
}

// Answers the first `count` questions of the coder's form (all without a count); with a count,
// until the next question is on the screen.
async function answerQuestions(page, srcDir, count) {
  const all = coderAnswers(srcDir);
  for (const [question, keys] of all.slice(0, count)) {
    await waitForText(page, question);
    await typeKeys(page, keys);
  }
  if (count !== undefined && count < all.length) await waitForText(page, all[count][0]);
}

// The bytes behind a download link of the page.
async function download(page, selector) {
  const [item] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return fs.readFileSync(await item.path());
}

// A whole coder's application, from the page's start to its end.
async function coderRun(page, srcDir) {
  await toMenu(page);
  await page.keyboard.press('Enter');
  await answerQuestions(page, srcDir);
  await ended(page);
}

// What the live region said last.
const lastSaid = (page) => page.evaluate(() => window.ravivozu.said.at(-1).text);

// Chromium with a profile of its own on disk (not a private context), its settings `prefs`.
async function persistentChromium(prefs = {}) {
  const profile = fs.mkdtempSync(path.join(require('os').tmpdir(), 'ravivozu-profile-'));
  fs.mkdirSync(path.join(profile, 'Default'));
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(prefs));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', acceptDownloads: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'] });
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return context;
}

// Debian's Firefox ESR driven by puppeteer-core over WebDriver BiDi, with the settings `prefs`;
// its pages answer the calls the typist above makes as a Playwright page does.
async function firefox(prefs = {}) {
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true, extraPrefsFirefox: prefs });
  return {
    close: () => browser.close(),
    // `init`: [function, argument] pairs run in the page before its own scripts, at each load;
    // `viewport`: its size (and deviceScaleFactor) as Puppeteer takes it; with `ready` false, it
    // does not wait for the program's start screen (a file of the site). Each page has a window
    // of its own: Firefox slows down the timers of a tab behind another.
    async openPage(site, query = '', { init = [], viewport, ready = true } = {}) {
      const page = await browser.newPage({ type: 'window' });
      for (const [f, arg] of init) await page.evaluateOnNewDocument(f, arg);
      if (viewport) await page.setViewport(viewport);
      const logged = [];  // the console's lines, as "type: text", and uncaught errors
      page.on('console', (message) => logged.push(`${message.type()}: ${message.text()}`));
      page.on('pageerror', (error) => {
        console.error('page error: ' + error.message);
        logged.push('uncaught: ' + error.message);
      });
      await page.goto(site.url + query);
      const like = {
        logged,
        evaluate: (f, arg) => page.evaluate(f, arg),
        waitForFunction: (f, arg, options = {}) =>
          page.waitForFunction(f, { timeout: options.timeout || 30000,
                                    polling: options.polling || 50 }, arg),
        waitForTimeout: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
        click: (selector) => page.click(selector),
        keyboard: {
          type: (text) => page.keyboard.type(text),
          // Playwright's way of naming a chord: Control+c.
          async press(chord) {
            const keys = chord.split('+');
            for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
            await page.keyboard.press(keys.at(-1));
            for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
          },
        },
        reload: () => page.reload(),
        locator: (selector) => ({
          screenshot: async () => Buffer.from(await (await page.$(selector)).screenshot()),
        }),
        close: () => page.close(),
        textContent: (selector) => page.$eval(selector, (element) => element.textContent),
        // What a download link offers, read where the page made it.
        download: async (selector) => Buffer.from(await page.$eval(selector, async (link) =>
          Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer())))),
      };
      if (ready)
        await like.waitForFunction(() => window.ravivozu && window.ravivozu.phase === 'ready');
      return like;
    },
  };
}

module.exports = { withBrowser, openPage, until, screenText, waitForText, ended, typeKeys, toMenu,
                   answerQuestions, answersOf, coderAnswers, keyParts, download, coderRun,
                   lastSaid, persistentChromium, firefox, serve, serveWithSettings, buildSettings,
                   fail };
