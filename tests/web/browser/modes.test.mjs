// The page in each of the six text modes (?mode=COLUMNSxROWS): the canvas
// 9 by 16 dots a cell, the 40-column modes' dots doubled across as the VGA
// shows them; the dialogue laid out in the mode's width; the key line's row
// at the bottom.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {browserOfTheseTests, screenPixels, mirrorRows, openPage, waitForText} from './harness.mjs';

const tests = browserOfTheseTests();

for (const [columns, rows] of [[80, 25], [80, 43], [80, 50], [40, 25], [40, 43], [40, 50]]) {
  test(`${columns} by ${rows}`, async () => {
    const {page, errors, context} = await openPage(tests.browser, {query: `?mode=${columns}x${rows}`});
    await waitForText(page, 'umbrik v 1.2');  // wrapped at 40 columns
    const picture = await screenPixels(page);
    assert.equal(picture.width, 720);
    assert.equal(picture.height, rows * 16);
    const text = await mirrorRows(page);
    assert.equal(text.length, rows);
    assert.ok(text.every((row) => [...row].length <= columns));
    // 19 blanks and 48 stars: one row at 80 columns, two at 40.
    assert.equal(text[0], ' '.repeat(19) + '*'.repeat(columns === 80 ? 48 : 21));
    if (columns === 40) {
      for (let i = 0; i < picture.data.length; i += 8) {
        assert.equal(picture.data.readUInt32BE(i), picture.data.readUInt32BE(i + 4),
                     `dot ${i / 4} is doubled`);
      }
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
}
