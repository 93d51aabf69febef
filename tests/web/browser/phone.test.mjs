// The page on a phone held upright (390 by 844, touch, three pixels to the
// point): the whole screen fits the width, a touch opens the on-screen
// keyboard (the input element takes the focus), what it types goes into the
// answer, and the bar gives the keys a phone lacks.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {browserOfTheseTests, mirrorRows, openPage, waitForText} from './harness.mjs';

const tests = browserOfTheseTests();

const kPhone = {viewport: {width: 390, height: 844}, touch: true, mobile: true, deviceScaleFactor: 3};
const kWindings = 'Сколько вторичных обмоток в трансформаторе? ';

const tapBar = (page, selector) => page.tap(`#bar button${selector}`);

test('the whole screen fits a phone upright, and the on-screen keyboard types', async () => {
  const {page, cdp, errors, context} = await openPage(tests.browser, kPhone);
  const box = await page.evaluate(() => {
    const r = document.querySelector('#screen').getBoundingClientRect();
    return {left: r.left, right: r.right, width: r.width, height: r.height,
            smooth: document.querySelector('#screen').classList.contains('smooth'),
            pageWidth: document.documentElement.scrollWidth};
  });
  assert.ok(box.left >= 0 && box.right <= 390, `the screen within the width: ${JSON.stringify(box)}`);
  assert.ok(box.width > 350, 'and using it');
  assert.ok(Math.abs(box.width / box.height - 720 / 400) < 0.01, 'in its proportions');
  assert.equal(box.smooth, true, 'smoothed below its own size');
  assert.ok(box.pageWidth <= 390, 'nothing to scroll across');
  const bar = await page.evaluate(() => document.querySelector('#bar').getBoundingClientRect().bottom);
  assert.ok(bar <= 844, 'the bar in view');

  await page.tap('#display');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  await tapBar(page, '[data-key=Enter]');
  await waitForText(page, 'трансформаторе?');
  await cdp.send('Input.insertText', {text: '12'});
  await waitForText(page, kWindings + '12');
  await tapBar(page, '[data-key=ArrowLeft]');
  await tapBar(page, '[data-key=Delete]');
  await waitForText(page, kWindings + '1');
  assert.equal((await mirrorRows(page))[4], kWindings + '1');
  await tapBar(page, '[data-key=Escape]');
  await page.waitForFunction((row) => document.querySelectorAll('#text > div')[4].textContent === row,
                             kWindings.trimEnd());
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing',
               'the on-screen keyboard stays open');
  // Keys: Ctrl+T, the function keys' line on the bottom row, and off again.
  await tapBar(page, '[data-key=KeyT]');
  await waitForText(page, '1       2       3');
  await tapBar(page, '[data-key=KeyT]');
  await page.waitForFunction(() => document.querySelectorAll('#text > div')[24].textContent === '');
  await cdp.send('Input.insertText', {text: 'Ж'});
  await waitForText(page, kWindings + 'Ж');
  await tapBar(page, '[data-action=break]');
  await waitForText(page, kWindings + 'Ж*Break*');
  await page.waitForTimeout(300);
  await cdp.send('Input.insertText', {text: 'x'});
  await page.waitForSelector('#end:not([hidden])');
  assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '130');
  assert.deepEqual(errors, []);
  await context.close();
});
