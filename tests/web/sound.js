// The music flows through the page's audio output while the intro plays, and ?nosound (in any
// case) makes no sound at all.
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
});
