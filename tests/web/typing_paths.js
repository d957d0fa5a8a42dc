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
  console.log('ok: pasted, composed, dead-key, typed and nearest letters all reached the field');
});
