// The page for servers (vornellumbrik-web/: index.html, vornellumbrik.js,
// vornellumbrik.wasm) from a plain static server, with no special headers:
// it loads its module and its WebAssembly from beside it, not from inside
// the page, and runs the calculator as the one file does. Opened from disk,
// where it may fetch nothing, it says so.
import assert from 'node:assert/strict';
import path from 'node:path';
import {test} from 'node:test';

import {
  browserOfTheseTests, kCommonTypes, mirrorRows, openPage, serve, typeWorkedExample, webDir,
} from './harness.mjs';

const tests = browserOfTheseTests();

const kFolder = path.join(webDir || '', 'vornellumbrik-web');

// A host that gives the WebAssembly its own type, the browser compiles it as
// it comes; one that does not (an old server) still serves a page that runs.
const kHosts = [
  {name: 'the common types', types: kCommonTypes, quiet: true},
  {name: 'the WebAssembly as bytes of no type', types: {...kCommonTypes, '.wasm': undefined},
   quiet: false},
];

for (const host of kHosts) {
  test(`the folder from a static server with ${host.name}: the worked example`, async () => {
    const server = await serve(kFolder, host.types);
    try {
      const {page, cdp, errors, consoleErrors, context} =
          await openPage(tests.browser, {url: server.url + '/'});
      await typeWorkedExample(cdp, page);
      const rows = await mirrorRows(page);
      for (const wanted of ['Число витков в первичной обмотке W1= 2750',
                            'Сила тока в первичной обмотке I1= 5.454545E-02 A',
                            'Диаметр провода вторичной обмотки D2= .72 мм^2']) {
        assert.ok(rows.includes(wanted), `${wanted} in\n${rows.join('\n')}`);
      }
      // (Without its type the WebAssembly is asked for twice: once to
      // compile as it comes, which fails, then as bytes.)
      assert.deepEqual([...new Set(server.requests)].filter((r) => r !== '/favicon.ico'),
                       ['/', '/vornellumbrik.js', '/vornellumbrik.wasm']);
      assert.deepEqual(server.missing.filter((r) => r !== '/favicon.ico'), []);
      assert.deepEqual(errors, []);
      // Nothing said against the page but the icon it does not have.
      if (host.quiet) {
        assert.deepEqual(consoleErrors.filter((m) => !m.includes('404 (Not Found)')), []);
      }
      await context.close();
    } finally {
      server.close();
    }
  });
}

test('the folder opened from disk: it says that it needs a server, and which file opens from disk', async () => {
  const context = await tests.browser.newContext();
  const page = await context.newPage();
  await page.goto('file://' + path.join(kFolder, 'index.html'));
  await page.waitForSelector('#end:not([hidden])');
  assert.match(await page.textContent('#end-words'),
               /^The calculator could not be started: .*web server.*open vornellumbrik\.html\.$/);
  await context.close();
});
