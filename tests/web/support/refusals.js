// A browser, Chromium and Firefox, that refuses one of the storage's interfaces at one step of
// a run: at the page's load, at the run's first file name, at the rename to the final name, or
// at the run's end.
// Each refusal is a SecurityError, thrown or as a rejected promise as the interface gives its
// errors. Every step's run goes on to the end, the page says once in one plain sentence that
// it keeps no files, and the form it offers is the coder's byte for byte.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('../lib');

const REFUSED = 'This browser does not let the page keep files; your form will be offered for ' +
                'download at the end.';

// Made to refuse once window.refuseStorage() has been called.
function refusing(api) {
  let refusing = false;
  window.refuseStorage = () => { refusing = true; };
  const no = () => new DOMException('The request was denied.', 'SecurityError');
  const wrap = (object, name, refuse) => {
    const call = object[name];
    object[name] = function (...args) {
      return refusing ? refuse() : call.apply(this, args);
    };
  };
  const thrown = () => { throw no(); };
  if (api === 'IndexedDB') {
    wrap(IDBFactory.prototype, 'open', thrown);
    wrap(IDBDatabase.prototype, 'transaction', thrown);
  } else if (api === 'Web Locks') {
    wrap(LockManager.prototype, 'request', () => Promise.reject(no()));
    wrap(LockManager.prototype, 'query', () => Promise.reject(no()));
  } else {
    const Channel = window.BroadcastChannel;
    window.BroadcastChannel = function (name) {
      if (refusing) throw no();
      return new Channel(name);
    };
    wrap(Channel.prototype, 'postMessage', thrown);
  }
}

// Once the page is ready: the refusal begins where the step does.
function refuseAt(step) {
  const claim = Module.page.claimFile;
  Module.page.claimFile = (file) => {
    if (step === 'the first name' || (step === 'the rename' && !file.endsWith('/QRB-APP.FRM')))
      window.refuseStorage();
    return claim(file);
  };
  const release = RavivozuForms.release;
  RavivozuForms.release = () => {
    if (step === 'the end') window.refuseStorage();
    return release();
  };
}

const STEPS = ['load', 'the first name', 'the rename', 'the end'];

async function refusedAtEachStep(api) {
  await web.withBrowser(async ({ site, browser, srcDir }) => {
    const expected = fs.readFileSync(path.join(srcDir, 'tests/data/forms/coder.frm'));
    // The run on a page made to refuse at `step`, to its end and the form offered.
    async function check(where, page, step) {
      await page.evaluate(refuseAt, step);
      await web.coderRun(page, srcDir);
      assert.strictEqual(await page.textContent('#status'), 'The run ended: finished.', where);
      assert.strictEqual(await page.textContent('#forms .unkept'), REFUSED, where);
      assert.ok((await web.lastSaid(page)).includes('does not let the page keep files'), where);
      const form = await page.download('#final-form a[download]');
      assert.ok(form.equals(expected), where + ': the form is not coder.frm:\n' +
                form.toString('latin1'));
      console.log(`ok: ${where}: the run finished, the form offered byte for byte`);
    }
    // What runs in the page before its own scripts: the refusal, begun at once for the load.
    const init = (step) => [[refusing, api],
                            ...step === 'load' ? [[() => window.refuseStorage()]] : []];
    const firefox = await web.firefox();
    try {
      await Promise.all([
        ...STEPS.map(async (step) => {
          const context = await browser.newContext({ acceptDownloads: true });
          for (const [f, arg] of init(step)) await context.addInitScript(f, arg);
          const errors = [];
          const page = await web.openPage(context, site, '?NOSOUND');
          page.on('pageerror', (error) => errors.push(error.message));
          page.download = (selector) => web.download(page, selector);
          const where = `Chromium, ${api} refused at ${step}`;
          await check(where, page, step);
          assert.deepStrictEqual(errors, [], where);
          await context.close();
        }),
        ...STEPS.map(async (step) => {
          const page = await firefox.openPage(site, '?NOSOUND', { init: init(step) });
          const where = `Firefox, ${api} refused at ${step}`;
          await check(where, page, step);
          assert.deepStrictEqual(page.logged.filter((line) => line.startsWith('uncaught')), [],
                                 where);
        }),
      ]);
    } finally {
      await firefox.close();
    }
  });
}

module.exports = { refusedAtEachStep, REFUSED };
