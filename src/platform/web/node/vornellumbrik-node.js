#!/usr/bin/env node
// The calculator's WebAssembly module under Node.js, as a batch run: both
// standard streams redirected, the same bytes as the POSIX build writes.
//   node vornellumbrik-node.js [--charset utf-8] < answers.txt > result.txt
// The module (vornellumbrik.js) is the one the page holds. This is its host
// (vlHost, whose calls web_host.h lists) for a batch run: standard input and
// output, the environment, the signals, and the host's clock for the
// tone's time base. As a library (runBatch) it runs the module in this
// process on streams of the caller's, many runs at once.
'use strict';

const fs = require('fs');
const path = require('path');

const createVornellumbrik = require(path.join(__dirname, 'vornellumbrik.js'));

const kRate = 48000;  // the tone clock's samples a second

// One batch run of the module. `io` has the run's streams:
//   readInput(into) -> bytes read into the Uint8Array, 0 at the end, -1 none yet
//   writeOutput(bytes) -> null, or the error's name ("EPIPE", ...)
//   writeError(line), environment (an object of strings), argv (the options)
//   compiled: a WebAssembly.Module of the module's, to start faster (optional)
// Resolves with the exit status.
function runBatch(io) {
  return new Promise((resolve) => {
    let calculator = null;
    let done = false;
    const finish = (status) => {
      if (done) return;
      done = true;
      if (pumpTimer !== null) clearTimeout(pumpTimer);
      resolve(status);
    };

    // The tone's stream is counted off on the host's clock: nothing is heard.
    let streamEndsAt = 0;
    let pumpTimer = null;
    let pumpDue = Infinity;
    let pumpQueued = false;
    const runPump = () => {
      if (pumpTimer !== null) clearTimeout(pumpTimer);
      pumpTimer = null;
      pumpDue = Infinity;
      pumpQueued = false;
      if (!done) calculator._vl_tone_pump();
    };

    const host = {
      batch: true,
      readInput: (into) => io.readInput(into),
      writeOutput: (bytes) => io.writeOutput(bytes),
      sayError: (line) => io.writeError(line),
      print: () => false,
      finishPrintJob() {},
      environment(name) {
        return Object.prototype.hasOwnProperty.call(io.environment, name) ? io.environment[name]
                                                                           : null;
      },
      ended: finish,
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
      showCursor() {},
      setBlinking() {},
      mirrorRows() {},
    };

    const moduleObject = {
      vlHost: host,
      arguments: io.argv,
      // What the C library writes, line by line (the command line's answers).
      print: (line) => io.writeOutput(Buffer.from(line + '\n')),
      printErr: (line) => io.writeError(line),
      // A main that returns before any wait (the command line's answers and
      // refusals) leaves through here; one that waits is still running when
      // its first wait returns to the host, and ends through `ended`.
      quit(status, toThrow) {
        if (!moduleObject.vlSleeper) finish(status);
        throw toThrow;
      },
    };
    if (io.compiled) {
      moduleObject.instantiateWasm = (imports, receive) => {
        WebAssembly.instantiate(io.compiled, imports).then((instance) => receive(instance));
        return {};
      };
    }
    calculator = moduleObject;
    io.bind && io.bind(moduleObject);
    createVornellumbrik(moduleObject);
  });
}

// The program as a command: the process's own streams, environment,
// command line and signals.
function main() {
  const pause = new Int32Array(new SharedArrayBuffer(4));
  // A write that cannot go on yet (a pipe that is full and not blocking)
  // waits a little and tries again.
  const writeAll = (fd, bytes) => {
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
  };
  let calculator = null;
  runBatch({
    argv: process.argv.slice(2),
    environment: process.env,
    readInput(into) {
      try {
        return fs.readSync(0, into, 0, into.length, null);
      } catch (error) {
        if (error.code === 'EAGAIN') return -1;
        return 0;  // an input that cannot be read ends as its end does
      }
    },
    writeOutput: (bytes) => writeAll(1, bytes),
    writeError: (line) => writeAll(2, Buffer.from(line + '\n')),
    bind(module) {
      calculator = module;
    },
  }).then((status) => process.exit(status));
  // Ctrl+C at the terminal is the PC's Ctrl+Break, as SIGINT is on POSIX;
  // the other signals that end a process end the run (128 + the signal).
  process.on('SIGINT', () => calculator && calculator._vl_break && calculator._vl_break());
  for (const [name, number] of [['SIGTERM', 15], ['SIGHUP', 1]]) {
    process.on(name, () => calculator && calculator._vl_terminate && calculator._vl_terminate(number));
  }
}

module.exports = {runBatch};
if (require.main === module) main();
