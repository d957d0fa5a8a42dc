// A phone (touch, 390x844 at 3 device pixels a CSS pixel): the picture is at least 360 CSS pixels
// wide, and a whole Artist application is chosen and finished with the bar of keys under the
// picture and the soft keyboard alone; the same phone on its side with the soft keyboard up
// (844x390, the keyboard taking 220 of it) finishes one too, the prompt and the menu's item
// tapped in the picture: its words come as a phone's keyboard gives them,
// composed letter by letter and then committed, with no key events, and the answer shows each
// letter while the word is still being composed; the bar's Backspace in the middle of a word
// takes back its last letter, and the keyboard goes on from there. A swipe across the picture
// leaves neither the page nor the run. The form downloaded at the end is artist.frm byte for
// byte.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const web = require('./lib');

// Taps the middle of the first place the screen shows `text`.
async function tapText(page, text) {
  const rows = (await web.screenText(page)).split('\n');
  const row = rows.findIndex((line) => line.includes(text));
  const column = Array.from(rows[row]).join('').indexOf(text) + text.length / 2;
  const box = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(box.x + box.width * column / 80, box.y + box.height * (row + 0.5) / 25);
}

async function onItsSide({ site, browser, srcDir }) {
  const context = await browser.newContext({
    viewport: { width: 844, height: 170 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    acceptDownloads: true });
  const page = await web.openPage(context, site, '?NOSOUND');
  const cdp = await context.newCDPSession(page);
  await page.tap('#screen');
  await web.waitForText(page, 'Press Enter', 60);
  await tapText(page, 'Press Enter');
  await web.waitForText(page, 'APPLY AS ARTIST');
  await page.waitForTimeout(500);
  await tapText(page, 'APPLY AS ARTIST');
  await web.waitForText(page, web.answersOf(srcDir, 'artist')[0][0]);
  for (const [question, keys] of web.answersOf(srcDir, 'artist')) {
    await web.waitForText(page, question);
    for (const [kind, value] of web.keyParts(keys)) {
      if (kind === 'key') await page.tap(`#keys [data-key="${value}"]`);
      else await cdp.send('Input.insertText', { text: value });
    }
    await page.waitForTimeout(20);
  }
  await web.ended(page);
  const form = await web.download(page, '#final-form a[download]');
  assert.ok(form.equals(fs.readFileSync(path.join(srcDir, 'tests/data/forms/artist.frm'))),
            'on its side: the form is not artist.frm:\n' + form.toString('latin1'));
  console.log('ok: on its side with the keyboard up, the prompt and the item tapped in the ' +
              'picture, an artist\'s form finished byte for byte');
}

async function upright({ site, browser, srcDir }) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    acceptDownloads: true });
  // With a page before this one in the tab, for a swipe back to go to.
  const page = await web.openPage(context, site, '?NOSOUND', 'icon-256.png');
  const cdp = await context.newCDPSession(page);
  const tapKey = (name) => page.tap(`#keys [data-key="${name}"]`);

  const width = await page.evaluate(() => document.getElementById('screen')
    .getBoundingClientRect().width);
  assert.ok(width >= 360, `the picture is ${width} CSS pixels wide`);

  await page.tap('#screen');
  assert.ok(await page.isVisible('#keys'), 'no bar of keys on a touch screen');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'typing',
                     'the tap did not give the soft keyboard the focus');
  await web.waitForText(page, 'Press Enter', 60);
  await tapKey('Enter');
  await web.waitForText(page, 'APPLY AS CODER');
  await page.waitForTimeout(500);

  // A swipe across the picture, right to left and left to right.
  const box = await page.locator('#screen').boundingBox();
  const y = box.y + box.height / 2;
  for (const [from, to] of [[box.x + 5, box.x + box.width - 5], [box.x + box.width - 5, box.x + 5]]) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from, y }] });
    for (let i = 1; i <= 10; ++i)
      await cdp.send('Input.dispatchTouchEvent',
                     { type: 'touchMove', touchPoints: [{ x: from + (to - from) * i / 10, y }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  await page.waitForTimeout(300);
  assert.ok(page.url().endsWith('?NOSOUND'), 'the swipe left the page: ' + page.url());
  const guards = await page.evaluate(() => [getComputedStyle(document.getElementById('stage')).touchAction,
                                            getComputedStyle(document.documentElement).overscrollBehaviorX,
                                            getComputedStyle(document.body).overscrollBehaviorY]);
  // One finger neither scrolls nor zooms there (two may zoom: pinch_zoom.js).
  assert.deepStrictEqual(guards, ['pinch-zoom', 'none', 'none']);
  assert.strictEqual(await page.evaluate(() => window.ravivozu.phase), 'running');

  await tapKey('ArrowRight');
  await tapKey('ArrowRight');
  await web.waitForText(page, 'APPLY AS ARTIST');
  await tapKey('Enter');
  let composedShown = false;
  for (const [question, keys] of web.answersOf(srcDir, 'artist')) {
    await web.waitForText(page, question);
    for (const [kind, value] of web.keyParts(keys)) {
      if (kind === 'key') {
        await tapKey(value);
        continue;
      }
      // Word by word, each composed a letter at a time, then committed with its space.
      for (const word of value.split(/(?<= )/)) {
        const letters = Array.from(word.trimEnd());
        for (let i = 1; i <= letters.length; ++i) {
          const part = letters.slice(0, i).join('');
          await cdp.send('Input.imeSetComposition',
                         { text: part, selectionStart: part.length, selectionEnd: part.length });
        }
        if (!composedShown && letters.length >= 3) {
          // Not committed yet, and already in the answer.
          await web.waitForText(page, letters.join(''), 5);
          composedShown = true;
          // Its last letter taken back from the bar, and typed again as the word ends.
          const shorter = letters.slice(0, -1).join('');
          await tapKey('Backspace');
          await page.waitForFunction(([full, part]) => {
            const text = window.ravivozu.screenText();
            return !text.includes(full) && text.includes(part) &&
                   document.getElementById('typing').value === part;
          }, [letters.join(''), shorter], { timeout: 5000 });
          await cdp.send('Input.insertText', { text: word.slice(shorter.length) });
          continue;
        }
        await cdp.send('Input.insertText', { text: word });
      }
    }
    await page.waitForTimeout(20);
  }
  await web.ended(page);
  assert.ok(composedShown, 'no word was long enough to look at while composed');
  assert.strictEqual(await page.textContent('#status'), 'The run ended: finished.');
  const expected = fs.readFileSync(path.join(srcDir, 'tests/data/forms/artist.frm'));
  const [item] = await Promise.all([page.waitForEvent('download'),
                                    page.tap('#final-form a[download]')]);
  const form = fs.readFileSync(await item.path());
  assert.strictEqual(item.suggestedFilename(), 'AB-APP.FRM');
  assert.ok(form.equals(expected), 'the form is not artist.frm:\n' + form.toString('latin1'));
  console.log(`ok: the picture ${width} CSS pixels wide; an artist's form finished by touch ` +
              'and soft keyboard alone, byte for byte; a swipe left the run alone');
}

web.withBrowser((env) => Promise.all([upright(env), onItsSide(env)]));
