const web = require('./lib');
async function cells(page, rows) {
  const d = await page.evaluate(() => {
    const p = Module._ravivozu_screen_cells();
    return Array.from(Module.HEAPU8.slice(p, p + 4003));
  });
  const out = [];
  for (const r of rows) {
    let line = r + ': ';
    let last = -1;
    for (let c = 0; c < 80; ++c) {
      const ch = d[(r*80+c)*2], at = d[(r*80+c)*2+1];
      if (at !== last) { line += `{${at.toString(16)}}`; last = at; }
      line += ch >= 32 && ch < 127 ? String.fromCharCode(ch) : '?';
    }
    out.push(line);
  }
  out.push('cursor ' + d.slice(4000));
  return out.join('\n');
}
web.withBrowser(async ({ site, browser, srcDir }) => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await web.openPage(context, site, '?NOSOUND');
  await page.click('#screen');
  await web.waitForText(page, 'Press Enter', 60);
  console.log(await cells(page, [11,12,16,17,18,19,20]));
  await page.keyboard.press('Enter');
  await web.waitForText(page, 'APPLY AS CODER');
  await page.waitForTimeout(800);
  console.log(await cells(page, [12,15,24]));
  await page.keyboard.press('ArrowRight');
  await page.waitForTimeout(300);
  console.log(await cells(page, [24]));
  await page.keyboard.press('Enter');
  await web.waitForText(page, 'Type your Handle.');
  await page.keyboard.type('abc');
  await page.waitForTimeout(300);
  console.log(await cells(page, [16,19,20,21,22]));
  await page.keyboard.press('Control+c');
  await web.ended(page);
  console.log(await web.screenText(page));
});
