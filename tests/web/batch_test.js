// The WebAssembly program under Node.js writes the same bytes, and ends with
// the same status, as the POSIX build, with both standard streams
// redirected: on every answers file (both character sets, LF and CR LF line
// ends, from a pipe, with NO87 set), on its command line's answers, and on
// a few thousand random designs run in this process
// (VORNELLUMBRIK_RANDOM_DESIGNS sets how many).
//   node batch_test.js POSIX_PROGRAM WEB_RUNNER ANSWERS_DIR
'use strict';

const assert = require('node:assert/strict');
const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');

const [posix, runner, answersDir] = process.argv.slice(2);
const {runBatch} = require(path.resolve(runner));

// A run of a program on `input` (a file's path, or bytes through a pipe).
function run(command, args, input, environment) {
  const env = {...process.env, ...environment};
  delete env.NO87;
  Object.assign(env, environment);
  const fromFile = typeof input === 'string';
  const result = spawnSync(command, args, {
    env,
    input: fromFile ? undefined : input,
    stdio: [fromFile ? fs.openSync(input, 'r') : 'pipe', 'pipe', 'pipe'],
    timeout: 60000,
    maxBuffer: 1 << 24,
  });
  return {status: result.status, output: result.stdout, errors: result.stderr.toString()};
}

const posixRun = (args, input, environment = {}) => run(posix, args, input, environment);
const webRun = (args, input, environment = {}) =>
  run(process.execPath, [runner, ...args], input, environment);

function sameRun(name, args, input, environment = {}) {
  const expected = posixRun(args, input, environment);
  const got = webRun(args, input, environment);
  assert.equal(got.status, expected.status, `${name}: the exit status`);
  assert.ok(got.output.equals(expected.output),
            `${name}: the output differs\n--- POSIX\n${expected.output}\n--- web\n${got.output}`);
  return expected;
}

const answerFiles = fs.readdirSync(answersDir).filter((f) => f.endsWith('.txt')).sort();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vl-web-batch-'));
process.on('exit', () => fs.rmSync(scratch, {recursive: true, force: true}));

test('the POSIX build is there to compare with', () => {
  assert.ok(fs.existsSync(posix), `no POSIX build at ${posix} (build the debug preset first)`);
});

test('every answers file, in both character sets and with LF and CR LF line ends', () => {
  for (const file of answerFiles) {
    const input = path.join(answersDir, file);
    sameRun(file, [], input);
    sameRun(`${file}, utf-8`, ['--charset', 'utf-8'], input);
    const lf = path.join(scratch, file + '.lf');
    fs.writeFileSync(lf, fs.readFileSync(input).toString('latin1').replace(/\r/g, ''), 'latin1');
    sameRun(`${file}, LF line ends`, [], lf);
    const crlf = path.join(scratch, file + '.crlf');
    fs.writeFileSync(crlf, fs.readFileSync(lf).toString('latin1').replace(/\n/g, '\r\n'),
                     'latin1');
    sameRun(`${file}, CR LF line ends`, [], crlf);
  }
});

test('answers from a pipe, and NO87 echoed or empty', () => {
  sameRun('from a pipe', [], fs.readFileSync(path.join(answersDir, 'one_winding_bad_answers.txt')));
  sameRun('input ending early, from a pipe', [],
          fs.readFileSync(path.join(answersDir, 'input_ends_early.txt')));
  const example = path.join(answersDir, 'one_winding_weak_core_continue.txt');
  assert.match(sameRun('NO87 echoed', [], example, {NO87: '  software'}).output.toString(),
               /^software\r\n/);
  sameRun('NO87 empty', [], example, {NO87: ''});
});

test('the command line: help, version, and mistakes refused with status 2', () => {
  for (const args of [['--help'], ['--version'], ['--charset'], ['--charset', 'koi8'],
                      ['--bogus'], ['extra'], ['--window=81x25']]) {
    const expected = posixRun(args, Buffer.alloc(0));
    const got = webRun(args, Buffer.alloc(0));
    assert.equal(got.status, expected.status, `${args.join(' ')}: the exit status`);
    assert.ok(got.output.equals(expected.output), `${args.join(' ')}: the output`);
    assert.equal(got.errors, expected.errors, `${args.join(' ')}: what is said on standard error`);
  }
});

test('a reader that has gone away ends the run quietly with status 141', () => {
  // As `vornellumbrik < answers | true` does: the reader is gone before the
  // program writes.
  const answers = path.join(answersDir, 'two_windings_restart.txt');
  const statusBehindGoneReader = (...command) => {
    const script = '{ (sleep 0.2; "$@" < "$0" 2>/dev/null; echo $? >&3) | true; } 3>&1';
    return spawnSync('bash', ['-c', script, answers, ...command]).stdout.toString().trim();
  };
  assert.equal(statusBehindGoneReader(posix), '141');
  assert.equal(statusBehindGoneReader(process.execPath, runner), '141');
});

// --- Random designs ---------------------------------------------------------

// A small seeded generator (mulberry32): the same designs on every run.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The answers of one random run: numbers of every size and spelling the
// entry accepts, mistakes it asks again for, now and then a refused value
// (its tone takes most of a second), and sometimes answers that run out.
function randomAnswers(random) {
  const pick = (items) => items[Math.floor(random() * items.length)];
  const magnitude = () => Math.pow(10, random() * 8 - 3);
  const spelled = (x) => {
    switch (Math.floor(random() * 8)) {
      case 0: return String(Math.round(x));
      case 1: return x.toPrecision(1 + Math.floor(random() * 9));
      case 2: return x.toExponential(Math.floor(random() * 7)).replace('e+', pick(['E', 'D', 'e']));
      case 3: return ' ' + x.toFixed(Math.floor(random() * 4)) + ' ';
      case 4: return '&H' + Math.max(1, Math.round(x) % 0x7FFF).toString(16).toUpperCase();
      case 5: return x.toPrecision(4) + pick(['!', '#']);
      case 6: return String(x).slice(0, 24);
      default: return x.toFixed(2).replace(/^0\./, '.');
    }
  };
  // A positive answer; one that reads as 0 would be refused with the tone.
  const positive = () => {
    for (;;) {
      const text = spelled(magnitude());
      if (!/^[\s0.&H!#]*$/.test(text.replace(/[eEdD].*$/, ''))) return text;
    }
  };
  const value = () => {
    const r = random();
    if (r < 0.01) return pick(['0', '-' + positive()]);  // refused: the tone
    if (r < 0.05) return pick(['abc', '1,2', '1.2.3', '1e40', '12abc', '&HFFFFF', '5%']);
    if (r < 0.08) return pick(['3E38', '1.7E38', '1E30', '1E-30', '1E-40', '2.5E-45']);  // the edges
    return positive();
  };
  const lines = [];
  let restarts = 0;
  for (;;) {
    const title = pick(['', '', '1', '7']);
    lines.push(title);
    let windings = 1;
    if (title !== '1') {
      const n = pick(['1', '2', '2', '3', '0']);
      lines.push(n);
      windings = n === '2' ? 2 : 1;
    }
    const count = windings === 2 ? 5 : 3;
    for (let i = 0; i < count; ++i) lines.push(value());
    for (let again = 0; again < 3; ++again) {
      lines.push(value());  // S
      if (again === 0) lines.push(value());  // k
      lines.push(pick(['1', '2', '1']));  // the weak-core answer, if asked
    }
    lines.push(pick(['', '2', '1']));
    if (windings !== 2 || restarts > 0 || random() < 0.5) break;
    ++restarts;
  }
  if (random() < 0.1) lines.length = Math.floor(random() * lines.length);  // input past its end
  return Buffer.from(lines.map((l) => l + (random() < 0.5 ? '\r\n' : '\n')).join(''), 'latin1');
}

// The module's WebAssembly, compiled once for all the runs in this process.
function compiledModule() {
  const source = fs.readFileSync(path.join(path.dirname(runner), 'vornellumbrik.js'), 'latin1');
  const base64 = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(source)[1];
  return new WebAssembly.Module(Buffer.from(base64, 'base64'));
}

// One run in this process on `input`: its output and status.
async function inProcess(input, compiled, argv) {
  let at = 0;
  const written = [];
  const status = await runBatch({
    argv,
    environment: {},
    compiled,
    readInput(into) {
      const n = Math.min(into.length, input.length - at);
      input.copy(into, 0, at, at + n);
      at += n;
      return n;
    },
    writeOutput(bytes) {
      written.push(Buffer.from(bytes));
      return null;
    },
    writeError() {},
  });
  return {status, output: Buffer.concat(written)};
}

function posixAsync(input, args) {
  return new Promise((resolve, reject) => {
    const env = {...process.env};
    delete env.NO87;
    const child = spawn(posix, args, {env, stdio: ['pipe', 'pipe', 'ignore']});
    const chunks = [];
    child.stdout.on('data', (c) => chunks.push(c));
    child.on('error', reject);
    child.on('close', (status) => resolve({status, output: Buffer.concat(chunks)}));
    child.stdin.on('error', () => {});
    child.stdin.end(input);
  });
}

test('random designs give the same bytes and status as the POSIX build', async () => {
  const designs = Number(process.env.VORNELLUMBRIK_RANDOM_DESIGNS || 3000);
  const compiled = compiledModule();
  const random = generator(0x5EED0018);
  const cases = [];
  for (let i = 0; i < designs; ++i) {
    cases.push({input: randomAnswers(random), argv: random() < 0.2 ? ['--charset', 'utf-8'] : []});
  }
  const statuses = new Map();
  let next = 0;
  const failures = [];
  const worker = async () => {
    while (next < cases.length && failures.length < 5) {
      const index = next++;
      const {input, argv} = cases[index];
      const [expected, got] = await Promise.all([posixAsync(input, argv),
                                                 inProcess(input, compiled, argv)]);
      statuses.set(expected.status, (statuses.get(expected.status) || 0) + 1);
      if (got.status !== expected.status || !got.output.equals(expected.output)) {
        failures.push(`design ${index} (${argv.join(' ') || 'cp866'}), answers ` +
                      `${JSON.stringify(input.toString('latin1'))}: status ${got.status}, ` +
                      `the POSIX build's ${expected.status}`);
      }
    }
  };
  await Promise.all(Array.from({length: 16}, worker));
  assert.deepEqual(failures, []);
  // The designs reach the ends they are meant to: the normal end, the end of
  // the answers, and run-time errors of the formulas.
  console.log('exit statuses of the random designs:', Object.fromEntries(statuses));
  assert.ok(statuses.get(0) > designs / 4, 'most designs end normally');
  assert.ok(statuses.get(62) > 0, 'some run out of answers');
  assert.ok([5, 6, 11].some((error) => statuses.get(error) > 0), 'some meet a run-time error');
});
