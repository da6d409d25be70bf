// The page on a phone (emulated: touch, a coarse pointer, 3 device pixels per
// CSS pixel): the program's keys as buttons, the number keyboard during the
// drop-count entry, the screen saver's keys, a sharp canvas at the device's
// pixel density.
//
//   node touch_test.mjs --site build-web/site
import { argument, check, launch, loadPlaywright, runSuite, serve, sleep } from './harness.mjs';

const site = argument('site', 'build-web/site');
const playwright = await loadPlaywright(site);

await runSuite('web touch: the program on a phone', async () => {
  const { server, url } = await serve(site);
  const browser = await launch(playwright);
  try {
    const context = await browser.newContext({ viewport: { width: 412, height: 800 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    // Every tone the page starts, with its frequency and length.
    await page.addInitScript(() => {
      window.tones = [];
      const create = AudioContext.prototype.createOscillator;
      AudioContext.prototype.createOscillator = function () {
        const osc = create.call(this);
        const start = osc.start.bind(osc), stop = osc.stop.bind(osc);
        osc.start = (t) => { osc.startedAt = t; start(t); };
        osc.stop = (t) => { window.tones.push([osc.frequency.value, t - osc.startedAt, osc.context.state]); stop(t); };
        return osc;
      };
    });
    await page.goto(url + '/');
    await page.waitForFunction(() => window.tropfmeister && window.tropfmeister.machineMs() > 200, null, { timeout: 10000 });
    await page.tap('#canvas');  // the first touch shows the keys where the pointer is not known to be coarse

    const names = ['Leertaste', 'Eingabe', 'F1', 'F2', 'Esc'];
    const visible = [];
    for (const name of names) if (await page.getByRole('button', { name, exact: true }).isVisible()) visible.push(name);
    check(visible.length === names.length, `the program's keys are buttons with their names: ${visible.join(', ')}`);
    check(!(await page.isVisible('#saver-keys')), "the screen saver's keys are hidden outside the saver");
    const density = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.getBoundingClientRect().width, devicePixelRatio];
    });
    check(Math.abs(density[0] - density[1] * density[2]) <= 1, `the canvas has one pixel per device pixel (${density[0]} for ${density[1]} CSS pixels at ${density[2]})`);

    // Leertaste leaves the title; Eingabe opens the entry and the number keyboard.
    await page.tap('#keys [data-key="Space"]');
    await page.waitForFunction(() => window.tropfmeister.machineMs() > 4000, null, { timeout: 15000 });
    await page.tap('#keys [data-key="Enter"]');
    await page.waitForFunction(() => document.activeElement.id === 'numeric', null, { timeout: 5000 });
    const mode = await page.evaluate(() => document.activeElement.getAttribute('inputmode'));
    check(mode === 'numeric', 'the drop-count entry opens the number keyboard (a numeric input has the focus)');
    await page.keyboard.type('500');
    await page.keyboard.press('Enter');
    // A refused line (nothing typed arrived: an empty line is 0) would keep the entry open.
    await page.waitForFunction(() => document.activeElement.id === 'canvas', null, { timeout: 5000 }).catch(() => {});
    check(await page.evaluate(() => document.activeElement.id === 'canvas'), 'the typed 500 and Enter were taken: the entry ends and the canvas has the keys again');

    // The run of 500 drops ends with the beep (a tap has let the page start its sound).
    await page.waitForFunction(() => window.tones.length > 0, null, { timeout: 10000 }).catch(() => {});
    const tones = await page.evaluate(() => window.tones);
    check(tones.length === 1 && tones[0][0] === 800 && Math.abs(tones[0][1] - 0.25) < 0.001 && tones[0][2] === 'running',
      `the end of the run of 500 beeps once: 800 Hz for a quarter second (${JSON.stringify(tones)})`);

    // The screen saver shows its own keys.
    await page.tap('#keys [data-key="F2"]');
    await page.waitForFunction(() => !document.getElementById('saver-keys').hidden, null, { timeout: 10000 }).catch(() => {});
    const saverKeys = await page.locator('#saver-keys button').evaluateAll((bs) => bs.map((b) => b.getAttribute('aria-label') || b.textContent));
    check(saverKeys.join(' ') === 'Plus Minus P X Y Z Fragezeichen', `in the screen saver its keys are there: ${saverKeys.join(' ')}`);
    await page.tap('#keys [data-key="Space"]');
    await page.waitForFunction(() => document.getElementById('saver-keys').hidden, null, { timeout: 10000 }).catch(() => {});
    check(await page.evaluate(() => document.getElementById('saver-keys').hidden), "leaving the saver hides its keys");

    await page.tap('#touch');
    check(!(await page.isVisible('#keys')), 'the toggle hides the keys');
    await sleep(100);
    check(errors.length === 0, `nothing was logged as an error ${errors.join('; ')}`);
  } finally {
    await browser.close();
    server.close();
  }
});
