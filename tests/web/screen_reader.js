// What a screen reader hears: the live region says what the program's screen asks, read from
// the screen itself, at each moment of a run, and nothing on each keystroke; the answer is said
// on request (Alt+A). The accessibility tree holds the start line as text, and every control of
// the page is reachable with Tab when no run takes the keys, with a visible focus ring.
'use strict';
const assert = require('assert');
const web = require('./lib');

web.withBrowser(async ({ site, browser }) => {
  const context = await browser.newContext();
  const page = await web.openPage(context, site, '?NOSOUND');
  const cdp = await context.newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const texts = nodes.filter((node) => node.role && node.role.value === 'StaticText')
    .map((node) => node.name && node.name.value);
  assert.ok(texts.includes('Click or press a key to start'),
            'the start line is not text in the accessibility tree: ' + JSON.stringify(texts));

  // The controls Tab reaches, each with a visible ring.
  async function tabbed() {
    const reached = [];
    for (let i = 0; i < 8; ++i) {
      await page.keyboard.press('Tab');
      const focus = await page.evaluate(() => {
        const element = document.activeElement;
        return element && element !== document.body && element.id !== 'typing' &&
          { name: element.id || element.textContent, ring: getComputedStyle(element).outlineStyle };
      });
      if (focus && !reached.some((r) => r.name === focus.name)) reached.push(focus);
    }
    assert.ok(reached.every((r) => r.ring !== 'none'), 'no focus ring: ' + JSON.stringify(reached));
    return reached.map((r) => r.name).sort();
  }
  assert.deepStrictEqual(await tabbed(), ['fullscreen']);

  const said = () => page.evaluate(() => window.ravivozu.said.map((s) => s.text));
  const press = (key) => () => page.keyboard.press(key);

  const moments = [
    // moment, what is done, what is said then (all of it, with `exactly`; else a part of it)
    ['the start', async () => {}, 'Click or press a key to start', true],
    // In reading order, without the artist's tag.
    ['the intro', () => page.click('#screen'),
     'membership application. RAVIVOZU the Quorbel membership application', true],
    ['the prompt', async () => {}, 'Press Enter'],
    ['the menu', press('Enter'), 'APPLY AS CODER (highlighted)'],
    ['a step right', press('ArrowRight'), 'APPLY AS DISTSITE (highlighted)', true],
    ['another', press('ArrowRight'), 'APPLY AS ARTIST (highlighted)', true],
    ['the end of the bar', press('End'), 'APPLY AS WRITER (highlighted)', true],
    ['back to the first', press('Home'), 'APPLY AS CODER (highlighted)', true],
    ['the first question', press('Enter'), 'Type your Handle.'],
    ['the answer asked for', async () => {
      await page.keyboard.type('Kite');
      await page.waitForTimeout(900);
      await page.keyboard.press('Alt+A');
    }, 'Your answer: Kite', true],
    ['the next question', press('Enter'), 'Type your 2 Letter Abbreviation.', true],
    ['the end', press('Control+c'),
     'The run ended: stopped with Ctrl+C. Your form QRB-APP.FRM is kept in this browser until ' +
     'you delete it (in a private window, only until the window closes). Download your form, ' +
     'then send it to the group with your sample work.',
     true],
  ];
  const table = [];
  let count = 0;
  for (const [moment, action, text, exactly] of moments) {
    await action();
    await page.waitForFunction(([n, t]) => window.ravivozu.said.slice(n).some((s) =>
      s.text.includes(t)), [count, text], { timeout: 60000, polling: 50 });
    await page.waitForTimeout(700);  // anything more it says for the same moment
    const all = await said();
    const heard = all.slice(count);
    count = all.length;
    table.push([moment, heard.join(' | ')]);
    if (exactly) assert.deepStrictEqual(heard, [text], moment);
  }
  assert.deepStrictEqual(await tabbed(), ['Delete', 'Download', 'again', 'fullscreen']);
  for (const [moment, heard] of table) console.log(`${moment.padEnd(22)} ${heard}`);
  assert.strictEqual(await page.textContent('#said'), moments[moments.length - 1][2]);
  console.log('ok: the live region followed the run');
});
