// The README's pictures of the page: the worked example in a browser's
// window, and on a phone held upright, typed as real key events into the
// page built by scripts/web.sh.
//   VORNELLUMBRIK_WEB_DIR=build/web/src node scripts/web_screenshots.mjs docs/images
import path from 'node:path';

import {launch, openPage, typeWorkedExample} from '../tests/web/browser/harness.mjs';

const out = process.argv[2] || 'docs/images';
const browser = await launch();
for (const [name, options] of [
  ['worked-example-browser.png', {viewport: {width: 800, height: 560}}],
  ['worked-example-phone.png',
   {viewport: {width: 390, height: 600}, touch: true, mobile: true, deviceScaleFactor: 2}],
]) {
  const {page, cdp, context} = await openPage(browser, options);
  await typeWorkedExample(cdp, page);
  // The blinking prompts in their shown phase (the layer of blinking cells
  // over the screen shown), before and after the picture.
  const promptShown = () => page.evaluate(
      () => getComputedStyle(document.querySelector('#blinking')).opacity === '1');
  for (;;) {
    while (!await promptShown()) await page.waitForTimeout(10);
    await page.screenshot({path: path.join(out, name)});
    if (await promptShown()) break;
  }
  await context.close();
}
await browser.close();
