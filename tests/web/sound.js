// The music flows through the page's audio output while the intro plays, and ?nosound (in any
// case) makes no sound at all. Where the output cannot be made, the run goes on without music
// and the page says so.
'use strict';
const assert = require('assert');
const web = require('./lib');

web.withBrowser(async ({ site, browser }) => {
  const context = await browser.newContext();
  const page = await web.openPage(context, site);
  await page.click('#screen');
  await web.waitForText(page, 'Press Enter', 60);
  await page.waitForTimeout(2000);
  const audio = await page.evaluate(() => window.ravivozu.audio);
  assert.ok(audio, 'no audio output on the page');
  assert.ok(audio.played > audio.rate * 2, `only ${audio.played} frames played`);
  assert.ok(audio.loudest > 0.01, `the music is silent (loudest ${audio.loudest})`);
  console.log(`with sound: ${audio.played} frames at ${audio.rate} Hz, loudest ${audio.loudest}, ` +
              `${audio.underruns} underruns`);

  const quiet = await web.openPage(context, site, '?nosound');
  await quiet.click('#screen');
  await web.waitForText(quiet, 'Press Enter', 60);
  await quiet.waitForTimeout(2000);
  assert.strictEqual(await quiet.evaluate(() => window.ravivozu.audio), null,
                     'an audio output was started with ?nosound');
  console.log('with ?nosound: no audio output');

  const broken = await browser.newContext();
  await broken.route('**/ravivozu-chip.wasm', (route) => route.fulfill({ status: 404 }));
  const silent = await web.openPage(broken, site);
  await silent.click('#screen');
  await web.waitForText(silent, 'Press Enter', 60);
  const told = await silent.textContent('#status');
  assert.strictEqual(await silent.evaluate(() => window.ravivozu.audio), null);
  assert.ok(/music could not be started/.test(told), `not told of the missing music: "${told}"`);
  console.log(`without the chip module: the run goes on, and the page says "${told}"`);
});
