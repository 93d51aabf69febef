// The calculator's dialogue in the page, typed as real key events: the
// worked example, with the canvas compared pixel for pixel with the cells it
// must show, drawn from the same glyph table; the refused answer and the two
// windings' branch with its restart; the page from a static server as from
// disk; the end.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  answer, blankScreen, browserOfTheseTests, screenPixels, differingCells, key, mirrorRows,
  openPage, phaseOf, renderScreen, serve, typeWorkedExample, waitForText, workedExample, writeRow,
} from './harness.mjs';

const tests = browserOfTheseTests();

// The worked example's screen at its closing prompt: the golden rows and
// their colours (attributes), as the dialogue writes them.
function workedExampleScreen() {
  const golden = workedExample();
  const screen = blankScreen();
  golden.rows.forEach(({text, attribute}, i) => writeRow(screen, i + 1, text, attribute));
  return {screen, rows: golden.rows.map(({text}) => text.trimEnd()), cursor: golden.cursor};
}

test('the worked example: every row, every colour and the cursor, dot for dot', async () => {
  const {page, cdp, errors, context} = await openPage(tests.browser);
  await typeWorkedExample(cdp, page);
  const expected = workedExampleScreen();
  assert.deepEqual((await mirrorRows(page)).slice(0, expected.rows.length), expected.rows);
  // The picture is the cells in one of the blink's phases; over half a
  // second it shows the blinking prompts both shown and hidden.
  const phases = new Set();
  for (let i = 0; i < 12; ++i) {
    const picture = await screenPixels(page);
    assert.equal(picture.width, 720);
    assert.equal(picture.height, 400);
    const phase = phaseOf(picture, expected.screen, expected.cursor);
    const shown = renderScreen(expected.screen, {textShown: true, cursor: expected.cursor});
    assert.ok(phase, `the canvas shows the cells; cells differing: ${
                         differingCells(picture, shown, 80).join(' ')}`);
    phases.add(`${phase.textShown}/${phase.cursorDrawn}`);
    await page.waitForTimeout(60);
  }
  assert.ok(phases.has('true/true') || phases.has('true/false'), 'the prompts are shown');
  assert.ok(phases.has('false/true') || phases.has('false/false'), 'and hidden');
  await key(cdp, 'Enter');
  await page.waitForSelector('#end:not([hidden])');
  assert.equal(await page.textContent('#end-words'), 'The calculation has ended.');
  // The last picture stands: the blinking cells shown, the cursor too.
  for (let i = 0; i < 6; ++i) {
    assert.deepEqual(await page.evaluate(() => ['#blinking', '#cursor'].map(
                         (s) => getComputedStyle(document.querySelector(s)).opacity)),
                     ['1', '1']);
    await page.waitForTimeout(50);
  }
  assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '0');
  // Starting again is loading the page again; closing it asks nothing.
  await page.click('#again');
  await waitForText(page, 'Нажмите ENTER для продолжения');
  assert.equal(await page.isVisible('#end'), false);
  let asked = false;
  page.on('dialog', async (dialog) => {
    asked = true;
    await dialog.dismiss();
  });
  await page.close({runBeforeUnload: true});
  assert.equal(asked, false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a waiting prompt blinks on the blink clock with nothing painted', async () => {
  const {page, cdp, context} = await openPage(tests.browser);
  await key(cdp, 'Enter');
  await waitForText(page, 'трансформаторе?');
  const screen = blankScreen();
  const rows = workedExampleScreen().screen;
  screen.cells.splice(0, 4 * 80, ...rows.cells.slice(0, 4 * 80));
  writeRow(screen, 5, 'Сколько вторичных обмоток в трансформаторе? ', 0x0F);
  const cursor = {row: 5, column: 45, shape: 'normal'};
  await page.waitForTimeout(100);
  const paints = await page.evaluate(() => window.vornellumbrik.figures.paints);
  // The title's prompt blinks every 16 frames of 70 Hz, the cursor every 8:
  // over a second, every phase of the two.
  const phases = new Set();
  for (const start = Date.now(); Date.now() - start < 1200;) {
    const picture = await screenPixels(page);
    const phase = phaseOf(picture, screen, cursor);
    assert.ok(phase, `the page shows the cells in a phase of the blink; cells differing: ${
                         differingCells(picture, renderScreen(screen), 80).join(' ')}`);
    phases.add(`${phase.textShown}/${phase.cursorDrawn}`);
    await page.waitForTimeout(10);
  }
  assert.deepEqual([...phases].sort(), ['false/false', 'false/true', 'true/false', 'true/true']);
  assert.equal(await page.evaluate(() => window.vornellumbrik.figures.paints), paints,
               'no cell painted while the prompt waits');
  await context.close();
});

test('a zero answer: the red message and the question again; the two windings restart', async () => {
  const server = await serve();
  const {page, cdp, errors, context} = await openPage(tests.browser, {url: server.url + '/vornellumbrik.html'});
  await key(cdp, 'Enter');
  await waitForText(page, 'трансформаторе?');
  await answer(cdp, '2');
  await waitForText(page, 'U1 (В) ?');
  await answer(cdp, '0');
  // The question again once the tone has been queued.
  await page.waitForFunction(() => document.querySelectorAll('#text > div')[7].textContent ===
                                   'Напряжение первичной обмотки U1 (В) ?');
  let rows = await mirrorRows(page);
  assert.deepEqual(rows.slice(5, 8), ['Напряжение первичной обмотки U1 (В) ? 0',
                                      '*** Ошибка! Повторите ввод данных ***',
                                      'Напряжение первичной обмотки U1 (В) ?']);
  for (const [text, next] of [['220', '№1 U2'], ['12', '№2 U3'], ['24', '№1 I2'], ['1', '№2 I3'],
                              ['0.5', 'S (см^2)'], ['10', 'Коэффициент k'], ['50', 'выхода']]) {
    await answer(cdp, text);
    await waitForText(page, next);
  }
  await answer(cdp, '2');
  // The title again, below the results; the old rows scrolled up.
  await page.waitForFunction(() => {
    const rows = [...document.querySelectorAll('#text > div')].map((r) => r.textContent);
    return rows.filter((r) => r.includes('Vornellumbrik v 1.2')).length === 1 &&
           rows.lastIndexOf('                          Нажмите ENTER для продолжения') > 10;
  });
  rows = await mirrorRows(page);
  assert.ok(rows.some((r) => r.startsWith('Число витков во вторичной обмотке №2 W3=')), rows.join('\n'));
  await answer(cdp, '2');  // the title's 2 ends the program
  await page.waitForSelector('#end:not([hidden])');
  assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '0');
  assert.deepEqual(errors, []);
  await context.close();
  server.close();
});

test('a refused answer that is not a number: Redo from start', async () => {
  const {page, cdp, context} = await openPage(tests.browser);
  await key(cdp, 'Enter');
  await waitForText(page, 'трансформаторе?');
  await answer(cdp, '1,2');
  await waitForText(page, 'Redo from start');
  const rows = await mirrorRows(page);
  assert.deepEqual(rows.slice(4, 8), ['Сколько вторичных обмоток в трансформаторе? 1,2', '',
                                      'Redo from start', 'Сколько вторичных обмоток в трансформаторе?']);
  await context.close();
});
