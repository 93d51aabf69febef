// The page in headless Chromium (Debian's, found on PATH or in
// VORNELLUMBRIK_CHROMIUM), driven through the DevTools protocol by
// playwright-core: real key and touch events, the canvas's pixels, the text
// mirror and the accessibility tree. Also the cells the screen must show,
// drawn dot by dot from the same glyph table as the page, by a renderer of
// the test's own.
//
// Environment (set by the ctest entries): VORNELLUMBRIK_WEB_DIR, the build's
// folder with vornellumbrik.html; VORNELLUMBRIK_GLYPHS, the generated glyph
// table's source.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import {after, before} from 'node:test';

import {chromium} from 'playwright-core';

export const webDir = process.env.VORNELLUMBRIK_WEB_DIR;
export const pageFile = path.join(webDir || '', 'vornellumbrik.html');

export function findChromium() {
  if (process.env.VORNELLUMBRIK_CHROMIUM) return process.env.VORNELLUMBRIK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name]).toString().trim();
    } catch (e) {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (set VORNELLUMBRIK_CHROMIUM)');
}

// A browser of the test's own: headless, a fresh profile (playwright makes
// one for each launch), and none of the background connections that a
// closed network refuses.
export async function launch() {
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-quic', '--mute-audio'];
  return chromium.launch({executablePath: findChromium(), args, headless: true});
}

// The browser of a file of tests: launched before its first test, closed
// after its last (`.browser` in between).
export function browserOfTheseTests() {
  const tests = {browser: null};
  before(async () => {
    tests.browser = await launch();
  });
  after(async () => {
    await tests.browser.close();
  });
  return tests;
}

// The content types a common static host gives by the file's name.
export const kCommonTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// A static server on the loopback address for the build's folder, with no
// special headers (no cross-origin isolation), as a common static host:
// a folder's address serves its index.html, each file with its type from `types` by its name's ending (anything else
// application/octet-stream). `requests` lists the paths asked for,
// `missing` those it had no file for.
export async function serve(dir = webDir, types = kCommonTypes) {
  const requests = [];
  const missing = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    requests.push(name);
    const file = path.join(dir, path.normalize(name).replace(/^(\.\.[/\\])+/, ''),
                           name.endsWith('/') ? 'index.html' : '');
    fs.readFile(file, (error, data) => {
      if (error) {
        missing.push(name);
        response.writeHead(404);
        response.end();
        return;
      }
      const type = types[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, {'Content-Type': type});
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}`, requests, missing,
          close: () => server.close()};
}

// The page opened in a new context: from disk unless `url` is given.
export async function openPage(browser, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || {width: 1000, height: 720},
    deviceScaleFactor: options.deviceScaleFactor || 1,
    hasTouch: !!options.touch,
    isMobile: !!options.mobile,
  });
  const page = await context.newPage();
  const errors = [];
  const consoleErrors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  const address = (options.url || 'file://' + pageFile) + (options.query || '');
  await page.goto(address);
  await page.waitForFunction(() => document.querySelector('#text').children.length > 0);
  return {page, context, errors, consoleErrors, cdp: await context.newCDPSession(page)};
}

// --- Keys ----------------------------------------------------------------------

// The Windows virtual key codes Chromium wants with each key.
const kVirtualKeys = {
  Enter: 13, Backspace: 8, Tab: 9, Escape: 27, Space: 32, Insert: 45, Delete: 46, Home: 36,
  End: 35, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Pause: 19,
  ScrollLock: 145, NumLock: 144, PrintScreen: 44, ControlLeft: 17, ShiftLeft: 16, AltLeft: 18,
  Period: 190, Minus: 189, Comma: 188,
};

// The Russian (ЙЦУКЕН) layout's letter on each key of the letters' block.
const kRussianKeys = {
  'й': 'KeyQ', 'ц': 'KeyW', 'у': 'KeyE', 'к': 'KeyR', 'е': 'KeyT', 'н': 'KeyY', 'г': 'KeyU',
  'ш': 'KeyI', 'щ': 'KeyO', 'з': 'KeyP', 'х': 'BracketLeft', 'ъ': 'BracketRight', 'ф': 'KeyA',
  'ы': 'KeyS', 'в': 'KeyD', 'а': 'KeyF', 'п': 'KeyG', 'р': 'KeyH', 'о': 'KeyJ', 'л': 'KeyK',
  'д': 'KeyL', 'ж': 'Semicolon', 'э': 'Quote', 'я': 'KeyZ', 'ч': 'KeyX', 'с': 'KeyC',
  'м': 'KeyV', 'и': 'KeyB', 'т': 'KeyN', 'ь': 'KeyM', 'б': 'Comma', 'ю': 'Period', 'ё': 'Backquote',
};

// The code and virtual key of a character typed on the US layout, or the
// Russian one for a Cyrillic letter.
function placeOf(character) {
  if (/^[0-9]$/.test(character)) return {code: 'Digit' + character, vk: character.charCodeAt(0)};
  if (/^[a-z]$/i.test(character)) {
    return {code: 'Key' + character.toUpperCase(), vk: character.toUpperCase().charCodeAt(0),
            shift: character !== character.toLowerCase()};
  }
  const lower = character.toLowerCase();
  if (kRussianKeys[lower]) {
    const code = kRussianKeys[lower];
    return {code, vk: code.startsWith('Key') ? code.charCodeAt(3) : 186,
            shift: character !== lower};
  }
  const symbols = {' ': 'Space', '.': 'Period', '-': 'Minus', ',': 'Comma'};
  if (symbols[character]) return {code: symbols[character], vk: kVirtualKeys[symbols[character]]};
  throw new Error(`no key for ${character}`);
}

const kModifierBits = {alt: 1, ctrl: 2, meta: 4, shift: 8};

// One key pressed and released through the DevTools protocol, as the
// keyboard would send it: `code` its place, `key` and `text` what it types.
export async function key(cdp, code, options = {}) {
  const mods = options.modifiers || [];
  let modifiers = 0;
  for (const m of mods) modifiers |= kModifierBits[m];
  const base = {
    code,
    key: options.key || (code.startsWith('Key') ? code.slice(3).toLowerCase() : code),
    windowsVirtualKeyCode: options.vk || kVirtualKeys[code] || 0,
    modifiers,
  };
  if (code === 'Enter' && !mods.length) base.key = 'Enter';
  const text = options.text !== undefined ? options.text : (code === 'Enter' ? '\r' : '');
  await cdp.send('Input.dispatchKeyEvent',
                 {type: text ? 'keyDown' : 'rawKeyDown', ...base, text, unmodifiedText: text});
  if (options.hold) return;
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...base});
}

// Text typed key by key, each character on its key (Shift where needed).
export async function type(cdp, text) {
  for (const character of text) {
    const place = placeOf(character);
    await key(cdp, place.code, {key: character, text: character, vk: place.vk,
                                modifiers: place.shift ? ['shift'] : []});
  }
}

// An answer: its text, then Enter.
export async function answer(cdp, text) {
  await type(cdp, text);
  await key(cdp, 'Enter');
}

// The worked example's golden screen (tests/golden/worked_example.txt), which
// every level of the tests compares with: its answers in turn (the last the
// closing prompt's), its rows at the closing prompt (text as written, and
// the attribute of every cell the text writes), and the cursor there.
export function workedExample() {
  const file = fs.readFileSync(new URL('../../golden/worked_example.txt', import.meta.url), 'utf8');
  const golden = {answers: [], rows: [], cursor: null};
  for (const line of file.split('\n')) {
    let m;
    if ((m = /^answer \|(.*)\|$/.exec(line))) {
      golden.answers.push(m[1]);
    } else if ((m = /^row ([0-9A-F]{2}) \|(.*)\|$/.exec(line))) {
      golden.rows.push({attribute: parseInt(m[1], 16), text: m[2]});
    } else if ((m = /^cursor (\d+) (\d+) (\w+)$/.exec(line))) {
      golden.cursor = {row: Number(m[1]), column: Number(m[2]), shape: m[3]};
    }
  }
  return golden;
}

// The golden questions in turn, as the screen shows each before its answer:
// the rows that end with the answers, and the closing prompt's row.
export function questionsOf(golden) {
  const questions = [];
  let row = 0;
  for (const answer of golden.answers.slice(1, -1)) {
    while (!golden.rows[row].text.endsWith('? ' + answer)) ++row;
    questions.push(golden.rows[row].text.slice(0, -answer.length).trimEnd());
    ++row;
  }
  questions.push(golden.rows[golden.cursor.row - 1].text.trimEnd());
  return questions;
}

// The worked example typed, from the title to the closing prompt: each
// golden answer but the closing one, once the question it answers is there.
export async function typeWorkedExample(cdp, page) {
  await waitForText(page, 'Нажмите ENTER для продолжения');
  const golden = workedExample();
  const questions = questionsOf(golden);
  for (let i = 0; i + 1 < golden.answers.length; ++i) {
    await answer(cdp, golden.answers[i]);
    await waitForText(page, questions[i]);
  }
}

// --- The screen -----------------------------------------------------------------

export async function mirrorRows(page) {
  return page.evaluate(() => [...document.querySelectorAll('#text > div')].map((r) => r.textContent));
}

// Waits until some row of the screen's text has `text` in it.
export async function waitForText(page, text, timeout = 10000) {
  await page.waitForFunction(
      (wanted) => [...document.querySelectorAll('#text > div')].some((r) => r.textContent.includes(wanted)),
      text, {timeout});
}

// The screen's pixels, RGBA, as the page shows them: the canvas, over it
// the layer of blinking cells, and over both the cursor's box where the
// browser laid it out (measured in the canvas's dots) in its colour, each
// at its opacity now (in its blink).
export async function screenPixels(page) {
  const {width, height, data} = await page.evaluate(() => {
    const canvas = document.querySelector('#screen');
    const pixels = (element) =>
        element.getContext('2d').getImageData(0, 0, element.width, element.height).data;
    const image = pixels(canvas);
    const over = (at, rgb, alpha) => {
      for (let k = 0; k < 3; ++k) {
        image[at + k] = Math.round((rgb[k] * alpha + image[at + k] * (255 - alpha)) / 255);
      }
    };
    const opacity = (element) => {
      const style = getComputedStyle(element);
      return element.hidden || style.display === 'none' || style.visibility === 'hidden'
                 ? 0 : Number(style.opacity);
    };
    const blinking = document.querySelector('#blinking');
    const layer = pixels(blinking);
    const layerOpacity = opacity(blinking);
    for (let at = 0; at < image.length && layerOpacity > 0; at += 4) {
      over(at, layer.subarray(at, at + 3), layer[at + 3] * layerOpacity);
    }
    const cursor = document.querySelector('#cursor');
    const cursorOpacity = opacity(cursor);
    if (cursorOpacity > 0) {
      const screen = canvas.getBoundingClientRect();
      const box = cursor.getBoundingClientRect();
      const across = canvas.width / screen.width;
      const down = canvas.height / screen.height;
      const left = Math.round((box.left - screen.left) * across);
      const top = Math.round((box.top - screen.top) * down);
      const right = Math.round((box.right - screen.left) * across);
      const bottom = Math.round((box.bottom - screen.top) * down);
      const rgb = getComputedStyle(cursor).backgroundColor.match(/\d+/g).map(Number);
      for (let y = Math.max(top, 0); y < Math.min(bottom, canvas.height); ++y) {
        for (let x = Math.max(left, 0); x < Math.min(right, canvas.width); ++x) {
          over((y * canvas.width + x) * 4, rgb, cursorOpacity * 255);
        }
      }
    }
    let binary = '';
    for (let i = 0; i < image.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, image.subarray(i, i + 0x8000));
    }
    return {width: canvas.width, height: canvas.height, data: btoa(binary)};
  });
  return {width, height, data: Buffer.from(data, 'base64')};
}

// The 16 colours of the standard palette, as RGB.
export const kPalette = [
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
];

let glyphTable = null;
// The 256 glyphs of the page's table (16 scan lines of 8 dots each), read
// from the generated source the build compiles.
export function glyphs() {
  if (glyphTable) return glyphTable;
  const source = fs.readFileSync(process.env.VORNELLUMBRIK_GLYPHS, 'utf8');
  glyphTable = [...source.matchAll(/\{((?:0x[0-9A-F]{2}, ){15}0x[0-9A-F]{2})\}/g)].map(
      (m) => m[1].split(', ').map((b) => parseInt(b, 16)));
  if (glyphTable.length !== 256) throw new Error('the glyph table has not 256 glyphs');
  return glyphTable;
}

// The code page 866 byte of each character the screen shows.
const kCp866 = (() => {
  const upper = 'АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмноп' +
                '░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
                'рстуфхцчшщъыьэюяЁёЄєЇїЎў°∙·√№¤■\u00A0';
  const map = new Map();
  for (let b = 0x20; b < 0x7F; ++b) map.set(String.fromCharCode(b), b);
  [...upper].forEach((c, i) => map.set(c, 0x80 + i));
  return map;
})();

// A screen of `columns` by `rows` cells, blank light grey on black.
export function blankScreen(columns = 80, rows = 25) {
  return {columns, rows, cells: Array.from({length: columns * rows}, () => ({glyph: 0x20, attribute: 0x07}))};
}

// `text` written into row `row` (from 1) from column 1 in `attribute`.
export function writeRow(screen, row, text, attribute) {
  [...text].forEach((c, i) => {
    const glyph = kCp866.get(c);
    if (glyph === undefined) throw new Error(`no glyph for ${c}`);
    screen.cells[(row - 1) * screen.columns + i] = {glyph, attribute};
  });
}

// The screen's dots as the VGA draws them: 9 by 16 a cell, the ninth dot
// repeating the eighth for C0h-DFh, the blinking cells blank while hidden,
// the cursor (an underline of 2 scan lines, or the lower half) in the
// foreground colour; the 40-column modes doubled across.
export function renderScreen(screen, {textShown = true, cursor = null} = {}) {
  const across = screen.columns === 40 ? 2 : 1;
  const width = screen.columns * 9 * across;
  const height = screen.rows * 16;
  const data = Buffer.alloc(width * height * 4);
  const table = glyphs();
  for (let row = 0; row < screen.rows; ++row) {
    for (let column = 0; column < screen.columns; ++column) {
      const {glyph, attribute} = screen.cells[row * screen.columns + column];
      const fore = kPalette[attribute & 15];
      const back = kPalette[(attribute >> 4) & 7];
      const hidden = (attribute & 0x80) !== 0 && !textShown;
      const cursorFrom = cursor && cursor.row === row + 1 && cursor.column === column + 1
                             ? (cursor.shape === 'insert' ? 8 : 14) : 16;
      for (let line = 0; line < 16; ++line) {
        const bits = hidden ? 0 : table[glyph][line];
        for (let x = 0; x < 9; ++x) {
          let on = x < 8 ? (bits & (0x80 >> x)) !== 0 : glyph >= 0xC0 && glyph <= 0xDF && (bits & 1) !== 0;
          if (line >= cursorFrom) on = true;
          const rgb = on ? fore : back;
          for (let k = 0; k < across; ++k) {
            const at = (((row * 16 + line) * width) + (column * 9 + x) * across + k) * 4;
            data[at] = rgb >> 16;
            data[at + 1] = (rgb >> 8) & 255;
            data[at + 2] = rgb & 255;
            data[at + 3] = 255;
          }
        }
      }
    }
  }
  return {width, height, data};
}

// The cells where two pictures differ, as "row,column" strings (at most 20).
export function differingCells(a, b, columns) {
  const cellWidth = a.width / columns;
  const found = new Set();
  for (let i = 0; i < a.data.length && found.size < 20; i += 4) {
    if (a.data.readUInt32BE(i) === b.data.readUInt32BE(i)) continue;
    const pixel = i / 4;
    found.add(`${Math.floor(pixel / a.width / 16) + 1},${Math.floor((pixel % a.width) / cellWidth) + 1}`);
  }
  return [...found];
}

// Which of the phases the picture is in: the blinking cells shown or not,
// the cursor drawn or not. Nothing when the picture is in none of them.
export function phaseOf(picture, screen, cursor) {
  for (const textShown of [true, false]) {
    for (const drawn of [true, false]) {
      const expected = renderScreen(screen, {textShown, cursor: drawn ? cursor : null});
      if (expected.data.equals(picture.data)) return {textShown, cursorDrawn: drawn};
    }
  }
  return null;
}
