// A browser that refuses one of the storage's interfaces at one step of a run: at the page's
// load, at the run's first file name, at the rename to the final name, or at the run's end.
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
    await Promise.all(STEPS.map(async (step) => {
      const where = `${api} refused at ${step}`;
      const context = await browser.newContext({ acceptDownloads: true });
      await context.addInitScript(refusing, api);
      if (step === 'load') await context.addInitScript(() => window.refuseStorage());
      const errors = [];
      const page = await web.openPage(context, site, '?NOSOUND');
      page.on('pageerror', (error) => errors.push(error.message));
      await page.evaluate(refuseAt, step);
      await web.coderRun(page, srcDir);
      assert.strictEqual(await page.textContent('#status'), 'The run ended: finished.', where);
      assert.strictEqual(await page.textContent('#forms .unkept'), REFUSED, where);
      assert.ok((await web.lastSaid(page)).includes('does not let the page keep files'), where);
      const form = await web.download(page, '#final-form a[download]');
      assert.ok(form.equals(expected), where + ': the form is not coder.frm:\n' +
                form.toString('latin1'));
      assert.deepStrictEqual(errors, [], where);
      await context.close();
      console.log(`ok: ${where}: the run finished, the form offered byte for byte`);
    }));
  });
}

module.exports = { refusedAtEachStep, REFUSED };
