// The error tone in the page, as the AudioWorklet plays it: the sound
// starts with the first key press (a gesture), and one refused answer
// sounds one sweep of 481 periods of the tone time base (2048 counts of the
// 1,193,182 Hz clock each), from 2000 Hz down to 400 Hz, with no gap. The
// worklet's output is captured on the audio thread and measured here.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {answer, browserOfTheseTests, key, openPage, waitForText} from './harness.mjs';

const tests = browserOfTheseTests();

const kRate = 48000;
const kPeriod = 2048 / 1193182;  // seconds

// The runs of non-silent samples: [first, end) pairs.
function soundingRuns(samples) {
  const runs = [];
  let start = -1;
  for (let i = 0; i <= samples.length; ++i) {
    const sounding = i < samples.length && samples[i] !== 0;
    if (sounding && start < 0) start = i;
    if (!sounding && start >= 0) {
      runs.push([start, i]);
      start = -1;
    }
  }
  return runs;
}

// The frequency of a square wave over `samples`: half cycles between sign
// changes.
function frequencyOf(samples) {
  const changes = [];
  for (let i = 1; i < samples.length; ++i) {
    if (Math.sign(samples[i]) !== Math.sign(samples[i - 1])) changes.push(i);
  }
  const halfCycle = (changes[changes.length - 1] - changes[0]) / (changes.length - 1);
  return kRate / (2 * halfCycle);
}

test('one refused answer: one sweep of 481 periods from 2000 Hz to 400 Hz, no gap', async () => {
  const {page, cdp, errors, context} = await openPage(tests.browser);
  assert.equal(await page.evaluate(() => window.vornellumbrik.sound.context), null,
               'no sound before a gesture');
  await waitForText(page, 'Нажмите ENTER для продолжения');
  await key(cdp, 'Enter');
  await page.waitForFunction(() => window.vornellumbrik.sound.ready);
  assert.equal(await page.evaluate(() => window.vornellumbrik.sound.context.sampleRate), kRate);
  await waitForText(page, 'трансформаторе?');
  await page.evaluate(() => {
    window.vornellumbrik.captures = [];
    window.vornellumbrik.captured = (capture) => window.vornellumbrik.captures.push(capture);
    window.vornellumbrik.sound.node.port.postMessage({capture: true});
  });
  await answer(cdp, '1');
  await waitForText(page, 'U1 (В) ?');
  await answer(cdp, '0');
  await waitForText(page, '*** Ошибка! Повторите ввод данных ***');
  await page.waitForTimeout(1600);  // the sweep, 0.83 s, and its lead
  const {samples, starved} = await page.evaluate(async () => {
    window.vornellumbrik.sound.node.port.postMessage({takeCapture: true});
    await new Promise((resolve) => {
      const wait = () => (window.vornellumbrik.captures.length ? resolve() : setTimeout(wait, 10));
      wait();
    });
    const capture = window.vornellumbrik.captures[0];
    return {samples: Array.from(capture.capture), starved: capture.starved};
  });
  const runs = soundingRuns(samples);
  assert.equal(runs.length, 1, `one run of sound, not ${JSON.stringify(runs)}`);
  assert.equal(starved, 0, 'the worklet never ran short inside the stream');
  const [first, end] = runs[0];
  const periods = (end - first) / kRate / kPeriod;
  assert.ok(Math.abs(periods - 481) < 0.05, `481 periods, not ${periods}`);
  // The first tone is 2000 Hz for one period (divisor 596: 2001.98 Hz),
  // the last 400 Hz for nine (divisor 2982: 400.13 Hz).
  const periodSamples = Math.round(kPeriod * kRate);
  const start = frequencyOf(samples.slice(first, first + periodSamples));
  const last = frequencyOf(samples.slice(end - 9 * periodSamples, end));
  assert.ok(Math.abs(start - 2001.98) < 60, `starts at ${start} Hz`);
  assert.ok(Math.abs(last - 400.13) < 5, `ends at ${last} Hz`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a device that stops pulling is given up: the tone runs on silent, and comes back with it', async () => {
  const {page, cdp, errors, context} = await openPage(tests.browser);
  await waitForText(page, 'Нажмите ENTER для продолжения');
  await key(cdp, 'Enter');
  await page.waitForFunction(() => window.vornellumbrik.sound.ready);
  await waitForText(page, 'трансформаторе?');
  await answer(cdp, '1');
  await waitForText(page, 'U1 (В) ?');
  await answer(cdp, '0');
  await page.waitForFunction(() => window.vornellumbrik.sound.onDevice);
  // The sweep's stream is on the device; its context stops (as a tab's may).
  const before = await page.evaluate(async () => {
    await window.vornellumbrik.sound.context.suspend();
    return window.vornellumbrik.sound.pushed;
  });
  await page.waitForTimeout(1500);
  const after = await page.evaluate(() => {
    const {givenUp, onDevice, pushed} = window.vornellumbrik.sound;
    return {givenUp, onDevice, pushed};
  });
  assert.equal(after.givenUp, 1, 'the device given up');
  assert.equal(after.onDevice, false);
  // The sweep is 0.83 s: the rest of it ran on the host's clock.
  assert.ok(after.pushed - before > 0.6 * kRate,
            `the tone clock went on: ${after.pushed - before} samples`);
  await answer(cdp, '220');
  await waitForText(page, 'U2 (В) ?');
  // Once the context runs again, so does the next tone on it.
  await page.evaluate(() => window.vornellumbrik.sound.context.resume());
  await page.waitForTimeout(100);
  await answer(cdp, '0');
  await page.waitForFunction(() => window.vornellumbrik.sound.onDevice);
  assert.equal(await page.evaluate(() => window.vornellumbrik.sound.givenUp), 1);
  assert.deepEqual(errors, []);
  await context.close();
});
