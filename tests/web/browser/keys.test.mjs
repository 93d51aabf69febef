// The PC's keys in the page, as real key events: the cursor's two shapes,
// Cyrillic typed on the Russian layout, Pause and Ctrl+Pause, Ctrl+Num Lock,
// the printer echo into the printout, Ctrl+C, and keys the browser would
// otherwise act on.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
  answer, blankScreen, browserOfTheseTests, screenPixels, key, mirrorRows, openPage, phaseOf,
  type, waitForText, writeRow,
} from './harness.mjs';

const tests = browserOfTheseTests();

const kWindings = 'Сколько вторичных обмоток в трансформаторе? ';

// The page at the windings question, its answer typed so far.
async function atWindingsQuestion(options) {
  const opened = await openPage(tests.browser, options);
  await waitForText(opened.page, 'Нажмите ENTER для продолжения');
  await key(opened.cdp, 'Enter');
  await waitForText(opened.page, 'трансформаторе?');
  return opened;
}

// The screen at the windings question with `typed` typed: the title block
// and row 5, as the dialogue writes them.
function windingsScreen(typed) {
  const screen = blankScreen();
  const stars = ' '.repeat(19) + '*'.repeat(48);
  writeRow(screen, 1, stars, 0x0A);
  writeRow(screen, 2, ' '.repeat(33) + 'Vornellumbrik v 1.2', 0x04);
  writeRow(screen, 3, ' '.repeat(26) + 'Нажмите ENTER для продолжения', 0x8B);
  writeRow(screen, 4, stars, 0x0A);
  writeRow(screen, 5, kWindings + typed, 0x0F);
  return screen;
}

// Waits for a picture of the canvas in which the cursor is drawn; its
// phase, or nothing.
async function pictureWithCursor(page, screen, cursor) {
  for (let i = 0; i < 20; ++i) {
    const phase = phaseOf(await screenPixels(page), screen, cursor);
    if (phase && phase.cursorDrawn) return phase;
    await page.waitForTimeout(25);
  }
  return null;
}

test('the cursor: the underline, and the lower half of the cell while inserting', async () => {
  const {page, cdp, context} = await atWindingsQuestion();
  await type(cdp, '12');
  await waitForText(page, kWindings + '12');
  const screen = windingsScreen('12');
  assert.ok(await pictureWithCursor(page, screen, {row: 5, column: 47, shape: 'normal'}),
            'an underline after the 12');
  await key(cdp, 'ArrowLeft');
  await key(cdp, 'Insert');
  assert.ok(await pictureWithCursor(page, screen, {row: 5, column: 46, shape: 'insert'}),
            'the lower half, on the 2');
  await type(cdp, '3');
  await waitForText(page, kWindings + '132');
  await context.close();
});

test('Cyrillic typed on the Russian layout goes into the answer', async () => {
  const {page, cdp, context} = await atWindingsQuestion();
  await type(cdp, 'фЫв');
  await waitForText(page, kWindings + 'фЫв');
  await key(cdp, 'Enter');
  await waitForText(page, 'Redo from start');
  await context.close();
});

test('Ctrl+Pause breaks: *Break*, the key wait, and exit status 130 shown', async () => {
  const {page, cdp, context} = await atWindingsQuestion();
  await type(cdp, '7');
  await key(cdp, 'Pause', {modifiers: ['ctrl'], key: 'Cancel', vk: 3});
  await waitForText(page, 'Hit any key to return to system');
  const rows = await mirrorRows(page);
  assert.equal(rows[4], kWindings + '7*Break*');
  await page.waitForTimeout(300);  // a key within the first moments is dropped
  await type(cdp, 'x');
  await page.waitForSelector('#end:not([hidden])');
  assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '130');
  assert.match(await page.textContent('#end-words'), /Ctrl\+Break.*130/);
  await context.close();
});

test('Pause holds the program until another key, which is swallowed; Ctrl+Num Lock too', async () => {
  const {page, cdp, context} = await atWindingsQuestion();
  for (const pause of [() => key(cdp, 'Pause', {vk: 19}),
                       () => key(cdp, 'NumLock', {modifiers: ['ctrl'], vk: 144})]) {
    await pause();
    await type(cdp, '5');  // resumes, and is not typed
    await type(cdp, '6');
    await waitForText(page, kWindings + '6');
    await key(cdp, 'Backspace');
    await page.waitForFunction((row) => document.querySelectorAll('#text > div')[4].textContent === row,
                               kWindings.trimEnd());
  }
  // Shift does not resume it.
  await key(cdp, 'Pause', {vk: 19});
  await key(cdp, 'ShiftLeft', {vk: 16, key: 'Shift'});
  await type(cdp, '8');  // resumes
  await type(cdp, '9');
  await waitForText(page, kWindings + '9');
  await context.close();
});

test('Ctrl+Print Screen, and the bar\'s Echo, put the printer echo into the printout', async () => {
  const {page, cdp, context} = await atWindingsQuestion();
  assert.equal(await page.isVisible('#printout-button'), false);
  await key(cdp, 'PrintScreen', {modifiers: ['ctrl'], vk: 44});
  await answer(cdp, '1');
  await waitForText(page, 'U1 (В) ?');
  await answer(cdp, '220');
  await waitForText(page, 'U2 (В) ?');
  // The echo goes off at the program's next check, in the key wait.
  await page.click('#bar button[data-key=PrintScreen]');
  await answer(cdp, '12');
  await waitForText(page, 'I2 (A) ?');
  const expected = '1\nНапряжение первичной обмотки U1 (В) ? 220\n' +
                   'Напряжение вторичной обмотки U2 (В) ? \n\n';
  await page.click('#printout-button');
  assert.equal((await page.textContent('#printed')).replace(/\f/g, ''), expected);
  const [download] = await Promise.all([page.waitForEvent('download'),
                                        page.click('#printout-save')]);
  assert.equal(download.suggestedFilename(), 'vornellumbrik-printout.txt');
  const saved = await (await download.createReadStream()).toArray();
  assert.equal(Buffer.concat(saved).toString('utf8'), expected);
  await context.close();
});

test('keys the browser would act on are the program\'s: Backspace, Tab, F5', async () => {
  const {page, cdp, context} = await atWindingsQuestion();
  await type(cdp, '12');
  await key(cdp, 'Backspace');
  await key(cdp, 'Tab');
  await key(cdp, 'F5', {vk: 116});
  await type(cdp, '3');
  await waitForText(page, kWindings + '1' + ' '.repeat(7) + '3');
  await context.close();
});

test('Ctrl+C with the screen\'s text selected copies it; without, it breaks', async () => {
  const {page, cdp, context} = await atWindingsQuestion();
  await type(cdp, '4');
  await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelectorAll('#text > div')[1]);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  });
  await key(cdp, 'KeyC', {modifiers: ['ctrl']});
  await page.waitForTimeout(200);
  assert.equal((await mirrorRows(page))[4], kWindings + '4');
  await page.evaluate(() => window.getSelection().removeAllRanges());
  await key(cdp, 'KeyC', {modifiers: ['ctrl']});
  await waitForText(page, kWindings + '4*Break*');
  await context.close();
});
