// Text reaches the program through every way a page is typed into: a paste (Ctrl+V stays the
// browser's), an input method's composition, a dead key followed by its letter, and plain keys;
// accented letters arrive as their code page 437 bytes, letters the code page lacks as their
// nearest ones, and Backspace still edits.
'use strict';
const web = require('./lib');

web.withBrowser(async ({ site, browser }) => {
  const context = await browser.newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
  const page = await web.openPage(context, site, '?NOSOUND');
  await web.toMenu(page);
  await page.keyboard.press('Enter');
  await web.waitForText(page, 'Type your Handle.');

  await page.evaluate(() => navigator.clipboard.writeText('Stra\u00DFe'));
  await page.keyboard.press('Control+V');
  await web.waitForText(page, 'Stra\u00DFe', 5);

  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: '\u00FC', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.insertText', { text: '\u00FC' });
  await web.waitForText(page, 'Stra\u00DFe\u00FC', 5);

  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Dead', code: 'Quote' });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Dead', code: 'Quote' });
  await page.keyboard.insertText('\u00E9');
  await page.keyboard.type('x');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('!');
  await web.waitForText(page, 'Stra\u00DFe\u00FC\u00E9!', 5);

  // Letters code page 437 lacks come as their nearest ones.
  await page.keyboard.insertText(' S\u00F8ren \u201C\u00D8\u201D \u0141ukasz \u20AC');
  await web.waitForText(page, 'Stra\u00DFe\u00FC\u00E9! Soren "O" Lukasz EUR', 5);
  // A composed word's letters taken back by the input method take back what each became: three
  // keys for the euro sign, none for a letter left out.
  const ends = (tail) => page.waitForFunction((t) => {
    const row = window.ravivozu.screenText().split('\n').find((line) => line.includes(t)) || '';
    const after = row.slice(row.lastIndexOf(t) + t.length).trim();
    return row !== '' && !/^[A-Za-z]/.test(after);  // the field's marker may follow
  }, tail, { timeout: 5000 });
  await cdp.send('Input.imeSetComposition', { text: ' \u4E2D\u20AC', selectionStart: 3, selectionEnd: 3 });
  await ends('Lukasz EUR EUR');
  await cdp.send('Input.imeSetComposition', { text: ' \u4E2D', selectionStart: 2, selectionEnd: 2 });
  await ends('Lukasz EUR');
  await cdp.send('Input.imeSetComposition', { text: ' ', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.insertText', { text: ' x' });
  await ends('Lukasz EUR x');
  console.log('ok: pasted, composed, dead-key, typed and nearest letters all reached the field, ' +
              'and composed letters taken back took back what they became');
});
