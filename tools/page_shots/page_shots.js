// The README's pictures of the browser page: node tools/page_shots/page_shots.js build/web .
// writes docs/images/web-page.png (a desktop window at the menu) and web-phone.png (a phone,
// upright, at the first question with an answer begun on the soft keyboard).
'use strict';
const path = require('path');
const web = require('../../tests/web/lib');

web.withBrowser(async ({ site, browser, srcDir }) => {
  const images = path.join(srcDir, 'docs/images');
  const desktop = await browser.newContext({ viewport: { width: 960, height: 600 } });
  const page = await web.openPage(desktop, site, '?NOSOUND');
  await web.toMenu(page);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.waitForTimeout(500);
  await page.screenshot({ path: path.join(images, 'web-page.png') });

  const phone = await browser.newContext({ viewport: { width: 390, height: 844 },
                                           deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const tapped = await web.openPage(phone, site, '?NOSOUND');
  await tapped.tap('#screen');
  await web.waitForText(tapped, 'Press Enter', 60);
  await tapped.tap('#keys [data-key=Enter]');
  await web.waitForText(tapped, 'APPLY AS CODER');
  await tapped.waitForTimeout(800);
  for (const key of ['ArrowRight', 'ArrowRight', 'Enter']) await tapped.tap(`#keys [data-key=${key}]`);
  await web.waitForText(tapped, 'Type your Handle.');
  await tapped.keyboard.insertText('Silent Kite');
  await tapped.waitForTimeout(1500);
  await tapped.screenshot({ path: path.join(images, 'web-phone.png') });
});
