// The screen's rows as text in the page: the text layer holds every row as
// the screen shows it, a screen reader's view (the accessibility tree) has
// the questions and the results, and what appears is said once, in the live
// region: a grown row only by its new end, rows that scroll up not again.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  answer, browserOfTheseTests, key, mirrorRows, openPage, typeWorkedExample, waitForText,
  workedExample,
} from './harness.mjs';

const tests = browserOfTheseTests();

// Every text of the accessibility tree's nodes, as a screen reader gets them.
async function accessibleTexts(cdp) {
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  return nodes.filter((n) => !n.ignored && n.name && n.name.value).map((n) => n.name.value);
}

const said = (page) => page.evaluate(() => [...document.querySelectorAll('#spoken > p')].map((p) => p.textContent));

test('the rows as text, for reading and copying, and in the accessibility tree', async () => {
  const {page, cdp, context} = await openPage(tests.browser);
  const golden = workedExample().rows.map(({text}) => text.trimEnd());
  await waitForText(page, 'Нажмите ENTER для продолжения');
  let rows = await mirrorRows(page);
  assert.equal(rows.length, 25);
  assert.deepEqual(rows.slice(0, 4), [...golden.slice(0, 3), '']);
  await typeWorkedExample(cdp, page);
  rows = await mirrorRows(page);
  assert.equal(rows[13], golden[13]);
  const texts = (await accessibleTexts(cdp)).join('\n');
  // The warning with its answer, the results, the closing prompt.
  for (const wanted of [golden[10], golden[12], golden[16], golden[18]]) {
    assert.ok(texts.includes(wanted), `the accessibility tree has "${wanted}"`);
  }
  // What was said: each question as it came, each answer as it was typed,
  // key by key.
  const spoken = await said(page);
  assert.ok(spoken.includes('Сколько вторичных обмоток в трансформаторе?'), spoken.join('|'));
  const u1 = spoken.indexOf('Напряжение первичной обмотки U1 (В) ?');
  assert.deepEqual(spoken.slice(u1, u1 + 4), ['Напряжение первичной обмотки U1 (В) ?', ' 2', '2', '0']);
  assert.ok(spoken.includes(golden[15]));
  assert.equal(spoken.filter((s) => s.includes('Vornellumbrik v 1.2')).length, 1);
  await context.close();
});

test('rows that scroll up are not said again', async () => {
  const {page, cdp, context} = await openPage(tests.browser);
  await key(cdp, 'Enter');
  await waitForText(page, 'трансформаторе?');
  const answers = 'abcfghijklmn';  // no d or e: a lone exponent letter reads as 0
  for (const letter of answers) {
    await answer(cdp, letter);  // Redo from start, three rows each: the window scrolls
    await page.waitForTimeout(20);
  }
  await page.waitForFunction(() => document.querySelectorAll('#text > div')[23].textContent !== '');
  const spoken = await said(page);
  const count = (words) => spoken.filter((s) => s === words).length;
  assert.equal(count('Redo from start'), answers.length, spoken.join('|'));
  assert.equal(count('Сколько вторичных обмоток в трансформаторе?'), answers.length + 1);
  for (const letter of answers) assert.equal(count(' ' + letter), 1, `the answer ${letter}, once`);
  await context.close();
});
