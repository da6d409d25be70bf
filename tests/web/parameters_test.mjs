// The page's parameters, the window's options in the browser: a table of
// queries and what each must change.
//
//   node parameters_test.mjs --site build-web/site
import { argument, canvasPixels, check, launch, loadPlaywright, openPage, pixelAt, runSuite, serve, sleep } from './harness.mjs';

const site = argument('site', 'build-web/site');
const playwright = await loadPlaywright(site);

// The bounding box of the title screen's dots on the canvas, as width / height.
async function titleAspect(page) {
  const img = await canvasPixels(page);
  let top = img.height, bottom = -1, left = img.width, right = -1;
  for (let y = 0; y < img.height; y += 2) {
    for (let x = 0; x < img.width; x += 2) {
      const [r, g, b] = pixelAt(img, x, y);
      if (r + g + b > 0) {
        top = Math.min(top, y); bottom = Math.max(bottom, y); left = Math.min(left, x); right = Math.max(right, x);
      }
    }
  }
  return (right - left + 2) / (bottom - top + 2);
}

async function pace(page) {
  const a = await page.evaluate(() => window.tropfmeister.machineMs());
  await sleep(1000);
  return ((await page.evaluate(() => window.tropfmeister.machineMs())) - a) / 1000;
}

const kRows = [
  { query: '', what: 'no parameters: a 4:3 title at the PC\'s pace', test: async (p) => {
    const aspect = await titleAspect(p), speed = await pace(p);
    return [Math.abs(aspect - 4 / 3) < 0.03 && speed > 0.8 && speed < 1.2, `aspect ${aspect.toFixed(3)}, pace ${speed.toFixed(2)}`];
  } },
  { query: '?square-pixels', what: 'square pixels: the 320 x 200 title keeps 16:10', test: async (p) => {
    const aspect = await titleAspect(p);
    return [Math.abs(aspect - 1.6) < 0.03, `aspect ${aspect.toFixed(3)}`];
  } },
  { query: '?scale=1', what: 'a fixed picture of 640 x 480', test: async (p) => {
    const size = await p.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    return [size[0] === 640 && size[1] === 480, `canvas ${size}`];
  } },
  { query: '?speed=4', what: 'four times the speed, said in the title', test: async (p) => {
    const speed = await pace(p), title = await p.title();
    return [speed > 3.3 && speed < 4.6 && title === 'Tropfmeister — 4×', `pace ${speed.toFixed(2)}, title "${title}"`];
  } },
  { query: '?scale=99', what: 'a bad value is a message on the page', test: async (p) => {
    const text = await p.evaluate(() => (document.getElementById('message').hidden ? '' : document.getElementById('message').textContent));
    return [text.includes('99'), `"${text}"`];
  } },
];

await runSuite('web parameters: the page\'s options', async () => {
  const { server, url } = await serve(site);
  const browser = await launch(playwright);
  try {
    for (const row of kRows) {
      const page = await openPage(browser, { width: 1000, height: 800 });
      await page.goto(url + '/' + row.query);
      await page.waitForFunction(() => window.tropfmeister && (window.tropfmeister.machineMs() > 500 || !document.getElementById('message').hidden), null, { timeout: 10000 });
      const [ok, detail] = await row.test(page);
      check(ok, `${row.query || '(none)'}: ${row.what} (${detail})`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
});
