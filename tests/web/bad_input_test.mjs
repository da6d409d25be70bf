// Bad input in the browser: a stalled main thread, a jumping clock, a frozen
// (hidden) tab, hammered keys, a window resized again and again, full screen
// on and off, Pause, a reload mid-run, and bad page parameters. The program
// goes on at its pace afterwards (it never races to catch up), the page never
// freezes, nothing is logged as an error.
//
//   node bad_input_test.mjs --site build-web/site
import { argument, canvasPixels, check, launch, loadPlaywright, openPage, runSuite, serve, sleep } from './harness.mjs';

const site = argument('site', 'build-web/site');
const playwright = await loadPlaywright(site);

const programMs = (page) => page.evaluate(() => window.tropfmeister.machineMs());

// Program seconds per real second over `ms` of real time.
async function paceOver(page, ms) {
  const a = await programMs(page);
  const t = Date.now();
  await sleep(ms);
  return (await programMs(page) - a) / (Date.now() - t);
}

// About one program second a second. A race to catch up after a stall of a
// second or more shows as 2 or more; a loaded machine may lag behind a little.
const steady = (pace) => pace > 0.5 && pace < 1.5;

// A fresh run (Space), waited for until its drops fall: the measurements then
// fall within the run's 8 s of drops, never into one of the program's own
// waits (the board's, the pause at a run's end), where its clock rests.
async function freshRun(page) {
  const start = await programMs(page);
  await page.keyboard.press('Space');
  await page.waitForFunction((t) => window.tropfmeister.machineMs() > t + 2600, start, { timeout: 15000 });
}

await runSuite('web bad input: the pace recovers, the page stays alive', async () => {
  const scripts = new Map([['/bad.replay', '0.5 key x\n1 hop\n']]);
  const { server, url } = await serve(site, scripts);
  const browser = await launch(playwright);
  try {
    const page = await openPage(browser, { width: 900, height: 700 });
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    await page.goto(url + '/?colour=blue');
    await page.waitForFunction(() => window.tropfmeister && window.tropfmeister.machineMs() > 200, null, { timeout: 10000 });
    check(warnings.some((w) => w.includes('colour')), 'an unknown page parameter is a console warning');
    await page.keyboard.press('x');
    await page.waitForFunction(() => window.tropfmeister.machineMs() > 4000, null, { timeout: 15000 });
    check(steady(await paceOver(page, 700)), 'the board runs at the PC\'s pace');

    await freshRun(page);
    // The main thread stalls for 1.5 s (a busy page, a background tab's throttling).
    await page.evaluate(() => { const t = performance.now(); while (performance.now() - t < 1500); });
    let pace = await paceOver(page, 700);
    check(steady(pace), `after a 1.5 s stall the pace is ${pace.toFixed(2)}, not a race to catch up`);

    // The clock jumps 5 s ahead.
    await page.evaluate(() => window.tropfmeister.jumpClock(5000));
    pace = await paceOver(page, 700);
    check(steady(pace), `after a 5 s jump of the clock the pace is ${pace.toFixed(2)}`);

    // The tab is frozen, as a hidden tab can be, and comes back.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
    await sleep(1200);
    await cdp.send('Page.setWebLifecycleState', { state: 'active' });
    pace = await paceOver(page, 700);
    check(steady(pace), `after 1.2 s frozen the pace is ${pace.toFixed(2)}`);

    await freshRun(page);
    // Keys hammered (none of them a command), the window resized again and again.
    const keys = 'abcdefghijklmnopqrstuvwxyz0123456789'.split('');
    for (let i = 0; i < 300; i++) await page.keyboard.press(keys[(i * 7) % keys.length], { delay: 0 });
    for (let i = 0; i < 40; i++) await page.setViewportSize({ width: 500 + ((i * 53) % 700), height: 400 + ((i * 31) % 500) });
    pace = await paceOver(page, 700);
    check(steady(pace), `after 300 hammered keys and 40 resizes the pace is ${pace.toFixed(2)}`);

    // Full screen from the toolbar, and back with Alt+Enter.
    await page.click('#fullscreen');
    await sleep(300);
    const entered = await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
    await page.keyboard.press('Alt+Enter');
    await sleep(300);
    const left = await page.evaluate(() => document.fullscreenElement === null);
    check(entered === 'screen' && left, `Vollbild shows the picture full screen (${entered}); Alt+Enter leaves it`);
    check(await page.evaluate(() => document.activeElement.id === 'canvas'), 'the canvas has the keys again after the toolbar');

    // Pause holds the program clock; the next key goes on at the pace.
    await page.click('#pause');
    await sleep(200);
    const held = await paceOver(page, 600);
    const pressed = await page.evaluate(() => document.getElementById('pause').getAttribute('aria-pressed'));
    // The picture as the changed rows drew it, frame by frame, is the picture drawn whole.
    const size = page.viewportSize();
    const byRows = await canvasPixels(page);
    await page.setViewportSize({ width: size.width + 1, height: size.height });
    await sleep(150);
    await page.setViewportSize(size);
    await sleep(150);
    const whole = await canvasPixels(page);
    let differ = byRows.rgba.length === whole.rgba.length ? 0 : -1;
    for (let i = 0; differ >= 0 && i < whole.rgba.length; i += 4) if (whole.rgba.readUInt32LE(i) !== byRows.rgba.readUInt32LE(i)) differ++;
    check(differ === 0, `the picture drawn row band by row band equals the picture drawn whole (${differ} pixels differ, canvas ${whole.width} x ${whole.height})`);
    await page.keyboard.press('q');
    pace = await paceOver(page, 700);
    check(held === 0 && pressed === 'true' && steady(pace), `Pause holds the program (${held.toFixed(2)}), a key lets it go on (${pace.toFixed(2)})`);

    // A reload mid-run starts the program afresh.
    await page.reload();
    await page.waitForFunction(() => window.tropfmeister && window.tropfmeister.machineMs() > 200, null, { timeout: 10000 });
    check(await programMs(page) < 5000, 'a reload mid-run starts the program again from the title');
    check(page.errors.length === 0, `nothing was logged as an error ${page.errors.join('; ')}`);

    // Bad scripts for the deterministic mode: a clear message, not a blank canvas.
    for (const [query, want] of [['?script=/missing.replay', 'nicht zu laden'], ['?script=/bad.replay', 'line 2'], ['?script=', 'kein Skript']]) {
      const p = await openPage(browser);
      await p.goto(url + '/' + query);
      await p.waitForFunction(() => !document.getElementById('message').hidden, null, { timeout: 10000 });
      const text = await p.evaluate(() => document.getElementById('message').textContent);
      check(text.includes(want), `${query}: the page says "${text}"`);
      await p.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
});
