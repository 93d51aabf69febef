// The page's figures, in headless Chromium (the page tests' harness):
// - the page opened to the title drawn, from a static server on the loopback
//   address: the navigation's start to the first picture on the canvas; the
//   one file, and the folder for servers (vornellumbrik-web/);
// - the one file's size, compressed (gzip -9, as a static host sends it);
// - key press to the frame that shows its echo: the key event's time to the
//   start of the next frame after the canvas was painted;
// - the main thread's busy time at a waiting prompt (its cursor blinking),
//   over 10 seconds, as a share of the time: all its tasks (the browser's
//   drawing of each changed frame included), and the script's alone (the
//   program and the page's script); and the CPU time of the page's whole
//   process (its compositor's thread too) and the browser's drawing
//   process (GPU, in software here), as the browser counts them.
//   VORNELLUMBRIK_WEB_DIR=build/web/src node bench/web/web_figures.mjs [RUNS]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {key, launch, openPage, pageFile, serve, type, waitForText} from
    '../../tests/web/browser/harness.mjs';

const runs = Number(process.argv[2] || 10);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(1)} ms`;

const html = fs.readFileSync(pageFile);
console.log(`the one file: ${(html.length / 1024).toFixed(0)} KiB, ` +
            `${(zlib.gzipSync(html, {level: 9}).length / 1024).toFixed(0)} KiB compressed`);

const browser = await launch();
const server = await serve();
const opened = [];
const openedFolder = [];
const keys = [];
let idle = null;
let processes = null;
const browserSession = await browser.newBrowserCDPSession();
const processTimes = async () =>
  (await browserSession.send('SystemInfo.getProcessInfo')).processInfo;
for (let run = 0; run < runs; ++run) {
  const {page, cdp, context} = await openPage(browser, {url: server.url + '/' + path.basename(pageFile)});
  opened.push(await page.evaluate(() => window.vornellumbrik.figures.firstPaintAt));
  await waitForText(page, 'Нажмите ENTER для продолжения');
  await key(cdp, 'Enter');
  await waitForText(page, 'трансформаторе?');
  for (let i = 0; i < 20; ++i) {
    await type(cdp, String(i % 10));
    await page.waitForTimeout(30);
  }
  keys.push(...await page.evaluate(() => window.vornellumbrik.figures.keyToFrame.slice(1)));
  if (run === 0) {
    await cdp.send('Performance.enable');
    const busy = async () => {
      const metrics = (await cdp.send('Performance.getMetrics')).metrics;
      const value = (name) => metrics.find((m) => m.name === name).value;
      return {task: value('TaskDuration'), script: value('ScriptDuration')};
    };
    const before = await busy();
    const timesBefore = await processTimes();
    await page.waitForTimeout(10000);
    const later = await busy();
    const timesLater = await processTimes();
    idle = {task: (later.task - before.task) / 10, script: (later.script - before.script) / 10};
    processes = {renderer: 0, gpu: 0};
    for (const p of timesLater) {
      const q = timesBefore.find((b) => b.id === p.id);
      if (!q) continue;
      if (p.type === 'renderer') processes.renderer += (p.cpuTime - q.cpuTime) / 10;
      if (p.type === 'GPU') processes.gpu += (p.cpuTime - q.cpuTime) / 10;
    }
  }
  await context.close();
  const folder = await openPage(browser, {url: server.url + '/vornellumbrik-web/'});
  openedFolder.push(await folder.page.evaluate(() => window.vornellumbrik.figures.firstPaintAt));
  await folder.context.close();
}
server.close();
await browser.close();
console.log(`page opened to the title drawn: median ${ms(median(opened))} of ${runs} ` +
            `(${ms(Math.min(...opened))} to ${ms(Math.max(...opened))})`);
console.log(`the folder opened to the title drawn: median ${ms(median(openedFolder))} of ${runs} ` +
            `(${ms(Math.min(...openedFolder))} to ${ms(Math.max(...openedFolder))})`);
console.log(`key press to the changed frame: median ${ms(median(keys))} of ${keys.length} keys ` +
            `(at most ${ms(Math.max(...keys))}; a frame of 60 Hz is 16.7 ms)`);
console.log(`main thread busy at a waiting prompt: ${(idle.task * 100).toFixed(2)} % over 10 s, ` +
            `of it the script ${(idle.script * 100).toFixed(2)} %; the page's whole process ` +
            `${(processes.renderer * 100).toFixed(1)} %, the drawing process ` +
            `${(processes.gpu * 100).toFixed(1)} %`);
