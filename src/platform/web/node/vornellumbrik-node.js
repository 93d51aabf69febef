#!/usr/bin/env node
// The calculator's WebAssembly module under Node.js, as a batch run: both
// standard streams redirected, the same bytes as the POSIX build writes.
//   node vornellumbrik-node.js [--charset utf-8] < answers.txt > result.txt
// The module (vornellumbrik.js) is the one the page holds. This is its host
// (vlHost, whose calls web_host.h lists): standard input and output, the
// environment, the signals, and the host's clock for the tone's time base.
'use strict';

const fs = require('fs');
const path = require('path');

const createVornellumbrik = require(path.join(__dirname, 'vornellumbrik.js'));

let calculator = null;
const pause = new Int32Array(new SharedArrayBuffer(4));

// A write that cannot go on yet (a pipe that is full and not blocking)
// waits a little and tries again.
function writeAll(fd, bytes) {
  let at = 0;
  while (at < bytes.length) {
    try {
      at += fs.writeSync(fd, bytes, at, bytes.length - at);
    } catch (error) {
      if (error.code !== 'EAGAIN') return error.code || String(error);
      Atomics.wait(pause, 0, 0, 1);
    }
  }
  return null;
}

// The tone's stream is counted off on the host's clock: nothing is heard.
const kRate = 48000;
let streamEndsAt = 0;
let pumpTimer = null;
let pumpDue = Infinity;
let pumpQueued = false;

function runPump() {
  if (pumpTimer !== null) clearTimeout(pumpTimer);
  pumpTimer = null;
  pumpDue = Infinity;
  pumpQueued = false;
  calculator._vl_tone_pump();
}

const host = {
  batch: true,
  readInput(into) {
    try {
      return fs.readSync(0, into, 0, into.length, null);
    } catch (error) {
      if (error.code === 'EAGAIN') return -1;
      return 0;  // an input that cannot be read ends as its end does
    }
  },
  writeOutput(bytes) {
    return writeAll(1, bytes);
  },
  sayError(line) {
    writeAll(2, Buffer.from(line + '\n'));
  },
  print() {
    return false;
  },
  finishPrintJob() {},
  environment(name) {
    return Object.prototype.hasOwnProperty.call(process.env, name) ? process.env[name] : null;
  },
  ended(status) {
    process.exit(status);
  },
  tonePumpSoon() {
    if (pumpQueued) return;
    pumpQueued = true;
    setImmediate(runPump);
  },
  tonePumpAfter(milliseconds) {
    const due = performance.now() + milliseconds;
    if (pumpQueued || due >= pumpDue) return;
    if (pumpTimer !== null) clearTimeout(pumpTimer);
    pumpDue = due;
    pumpTimer = setTimeout(runPump, milliseconds);
  },
  toneBeginStream() {
    streamEndsAt = performance.now();
  },
  tonePush(samples) {
    streamEndsAt = Math.max(streamEndsAt, performance.now()) + samples.length * 1000 / kRate;
  },
  toneSamplesAhead() {
    return Math.max(0, streamEndsAt - performance.now()) * kRate / 1000;
  },
  toneCut() {
    streamEndsAt = performance.now();
  },
  toneEndStream() {},
  setCanvasSize() {},
  paint() {},
  mirrorRows() {},
};

// Ctrl+C at the terminal is the PC's Ctrl+Break, as SIGINT is on POSIX;
// the other signals that end a process end the run (128 + the signal).
process.on('SIGINT', () => calculator && calculator._vl_break());
for (const [name, number] of [['SIGTERM', 15], ['SIGHUP', 1]]) {
  process.on(name, () => calculator && calculator._vl_terminate(number));
}

const moduleObject = {
  vlHost: host,
  arguments: process.argv.slice(2),
  // What the C library writes, line by line (the command line's answers).
  print: (line) => writeAll(1, Buffer.from(line + '\n')),
  printErr: (line) => host.sayError(line),
};
calculator = moduleObject;
createVornellumbrik(moduleObject);
