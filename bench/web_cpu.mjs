// The browser build's cost: the CPU share of a paced run of drops in Debian's
// Chromium, summed over all of its processes (the renderer does the work, the
// GPU and browser processes show the canvas), beside the pace reached and the
// time from loading the page to the title screen on the canvas.
//
//   node bench/web_cpu.mjs [--site build-web/site] [--seconds 10] [--speed N] [--height 1036] [--floor]
//
// --floor measures the browser's own floor instead: a page that does nothing
// but change one strip of a 640 x 480 picture 60 times a second and draw it
// twice enlarged onto a canvas of the same size, as the program's page does;
// what Chromium charges for showing a changing canvas at that rate at all.
//
// The stretch is all drops: the drop count is raised to 100000 first, so no
// end-of-run pause falls into it. The canvas is 1300 x 960 (--height 1036),
// where the picture is exactly 2 x 640 x 480 as in the window's benchmark
// (paced_cpu --scale 2), or 1300 x 984 (--height 1060), where the rest of the
// enlargement is smoothed.
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const tests = join(here, '..', 'tests', 'web');
const { serve, argument } = await import(join(tests, 'harness.mjs'));
const require = createRequire(join(tests, 'package.json'));
const { chromium } = require('playwright-core');

const site = argument('site', join(here, '..', 'build-web', 'site'));
const seconds = Number(argument('seconds', '10'));
const speed = argument('speed', '');
const height = Number(argument('height', '1036'));
const floor = process.argv.includes('--floor');
const kTick = 100;  // clock ticks a second of /proc/PID/stat (USER_HZ)

// CPU seconds of a process and all its descendants.
function treeCpuSeconds(root) {
  const parent = new Map(), cpu = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / kTick);
    } catch {
      // the process ended meanwhile
    }
  }
  let sum = 0, count = 0;
  for (const [pid, seconds_] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        sum += seconds_;
        count++;
        break;
      }
    }
  }
  return { sum, count };
}

const { server, url } = await serve(site);
const browserServer = await chromium.launchServer({ executablePath: process.env.TROPF_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
const root = browserServer.process().pid;
const browser = await chromium.connect(browserServer.wsEndpoint());
const page = await browser.newPage({ viewport: { width: 1300, height } });
if (floor) {
  await page.setContent(`<body style="margin:0;background:#000"><canvas id="c"></canvas><script>
    const c = document.getElementById('c');
    c.width = innerWidth; c.height = innerHeight;
    const ctx = c.getContext('2d');
    const page = document.createElement('canvas');
    page.width = 640; page.height = 480;
    const pageCtx = page.getContext('2d');
    const strip = new ImageData(640, 4);
    let n = 0;
    function frame() {
      strip.data.fill(n++ & 255);
      pageCtx.putImageData(strip, 0, (n * 4) % 480);
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(page, 0, 0, 640, 480, 10, 0, 1280, 960);
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  </script></body>`);
  await page.waitForTimeout(2000);
  const cpu0 = treeCpuSeconds(root);
  const t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const cpu1 = treeCpuSeconds(root);
  const real = (Date.now() - t0) / 1000;
  console.log(`floor: a 1280 x 960 canvas changed 60 times a second, ${real.toFixed(1)} s:`);
  console.log(`  CPU, all ${cpu1.count} Chromium processes: ${((100 * (cpu1.sum - cpu0.sum)) / real).toFixed(1)} % of one core`);
} else {
await page.goto(url + '/' + (speed ? `?speed=${speed}` : ''));
await page.waitForFunction(() => window.tropfmeister && window.tropfmeister.firstPictureMs !== null);
const title = await page.evaluate(() => window.tropfmeister.firstPictureMs);
await page.waitForTimeout(700);
await page.keyboard.press('x');
await page.waitForTimeout(3500);
await page.keyboard.press('Enter');
await page.waitForTimeout(300);
await page.keyboard.type('100000');
await page.keyboard.press('Enter');
await page.waitForTimeout(3500);  // the new board is drawn, the drops fall

const program0 = await page.evaluate(() => window.tropfmeister.machineMs());
const cpu0 = treeCpuSeconds(root);
const t0 = Date.now();
await page.waitForTimeout(seconds * 1000);
const cpu1 = treeCpuSeconds(root);
const real = (Date.now() - t0) / 1000;
const program1 = await page.evaluate(() => window.tropfmeister.machineMs());
const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);

console.log(`title screen on the canvas: ${title.toFixed(0)} ms after the page's start`);
console.log(`canvas ${canvas[0]} x ${canvas[1]}, ${real.toFixed(1)} s of drops${speed ? ' at speed ' + speed : ''}:`);
console.log(`  CPU, all ${cpu1.count} Chromium processes: ${((100 * (cpu1.sum - cpu0.sum)) / real).toFixed(1)} % of one core`);
console.log(`  pace: ${((program1 - program0) / 1000 / real).toFixed(3)} s of program time a second (about ${Math.round(((program1 - program0) / 1000 / real) * 1274)} drops a second)`);
}
await browser.close();
await browserServer.close();
server.close();
