// The program live in the browser, as a user meets it: the title screen, the
// board and its drops, the help page, keys that must not reach the page, a
// restart, a resized window and the end with "Neu starten".
//
//   node live_test.mjs --site build-web/site
import { argument, canvasPixels, check, launch, loadPlaywright, openPage, pixelAt, runSuite, serve, sleep } from './harness.mjs';

const site = argument('site', 'build-web/site');
const playwright = await loadPlaywright(site);

// Where a page pixel's centre lands on the canvas: the 4:3 picture, as large
// as fits, centred (computed here from the canvas size, not by the page).
function pictureOf(img, pageW, pageH) {
  const h = Math.min(img.height, Math.floor((img.width * 3) / 4));
  const w = Math.min(img.width, Math.round((h * 4) / 3));
  const x = Math.floor((img.width - w) / 2), y = Math.floor((img.height - h) / 2);
  return { x, y, w, h, at: (px, py) => [x + ((px + 0.5) * w) / pageW, y + ((py + 0.5) * h) / pageH] };
}

const isLightGreen = ([r, g, b]) => r === 85 && g === 255 && b === 85;
const isYellow = ([r, g, b]) => r > 230 && g > 230 && b < 130;
const isBlack = ([r, g, b]) => r < 8 && g < 8 && b < 8;

// Non-black canvas pixels within a page rectangle (board coordinates).
function inkIn(img, pic, x0, y0, x1, y1) {
  let n = 0;
  for (let py = y0; py <= y1; py++) {
    for (let px = x0; px <= x1; px++) {
      if (!isBlack(pixelAt(img, ...pic.at(px, py)))) n++;
    }
  }
  return n;
}

async function programMs(page) {
  return page.evaluate(() => window.tropfmeister.machineMs());
}

await runSuite('web live: the program in Chromium', async () => {
  const { server, url } = await serve(site);
  const browser = await launch(playwright);
  try {
    // A canvas of 1300 x 960: the board enlarged exactly twice, nothing smoothed.
    const page = await openPage(browser, { width: 1300, height: 1036 });
    const t0 = Date.now();
    await page.goto(url + '/');
    // Taller than the window, so that a key the page let through would scroll it.
    await page.evaluate(() => {
      const tall = document.createElement('div');
      tall.style.cssText = 'position: absolute; top: 0; left: 0; width: 1px; height: 3000px';
      document.body.append(tall);
    });

    // The title screen: a field of coloured dots.
    await page.waitForFunction(() => window.tropfmeister && window.tropfmeister.machineMs() > 300, null, { timeout: 10000 });
    const loaded = Date.now() - t0;
    let img = await canvasPixels(page);
    let pic = pictureOf(img, 320, 200);
    let colours = 0;
    for (let i = 0; i < 400; i++) {
      if (!isBlack(pixelAt(img, ...pic.at((i * 37) % 320, (i * 53) % 200)))) colours++;
    }
    check(colours > 40, `the title screen's dots are on the canvas ${loaded} ms after loading (${colours} of 400 samples coloured)`);
    check(await page.evaluate(() => document.activeElement.id === 'canvas'), 'the canvas has the keyboard focus after loading');

    // A key shows the board; the square's outline is light green at the circle's touch points.
    await page.keyboard.press('x');
    // Soon after the square is drawn, before drops could land on its outline.
    await page.waitForFunction(() => window.tropfmeister.machineMs() > 3700, null, { timeout: 15000 });
    img = await canvasPixels(page);
    pic = pictureOf(img, 640, 480);
    const touch = [[210, 74], [210, 474], [10, 274], [410, 274]].map(([x, y]) => pixelAt(img, ...pic.at(x, y)));
    check(touch.every(isLightGreen), `the square is light green at its touch points: ${JSON.stringify(touch)}`);

    // Drops are falling: the square fills and the panel's count changes.
    const dropsBefore = inkIn(img, pic, 20, 84, 400, 464);
    const panel = (im) => {
      const p = pictureOf(im, 640, 480);
      let s = '';
      for (let py = 110; py < 130; py++) for (let px = 440; px < 630; px += 2) s += isBlack(pixelAt(im, ...p.at(px, py))) ? '.' : '#';
      return s;
    };
    const panelBefore = panel(img);
    const msBefore = await programMs(page);
    await sleep(2000);
    img = await canvasPixels(page);
    const msAfter = await programMs(page);
    const dropsAfter = inkIn(img, pic, 20, 84, 400, 464);
    check(dropsAfter > dropsBefore + 300, `drops fall: ${dropsBefore} then ${dropsAfter} coloured pixels in the square after 2 s`);
    check(panel(img) !== panelBefore, "the panel's count has changed");
    const pace = (msAfter - msBefore) / 2000;
    check(pace > 0.8 && pace < 1.2, `the program keeps the PC's pace: ${pace.toFixed(2)} s of program time a second`);

    // Keys the page would act on go to the program: their default is prevented, the page stays put.
    await page.evaluate(() => {
      window.seenKeys = [];
      window.addEventListener('keydown', (e) => window.seenKeys.push([e.code, e.defaultPrevented]));
    });
    await page.keyboard.press('F1');
    await sleep(1500);
    img = await canvasPixels(page);
    pic = pictureOf(img, 640, 480);
    let frame = 0;
    for (let y = 0; y < 480; y += 2) for (let x = 0; x < 640; x += 2) if (isYellow(pixelAt(img, ...pic.at(x, y)))) frame++;
    check(frame > 200, `F1 shows the help page and its yellow frame (${frame} yellow samples)`);
    for (const key of ['ArrowDown', 'ArrowUp', 'Backspace', 'Tab', 'PageDown', 'Space']) await page.keyboard.press(key);
    await sleep(300);
    const seen = await page.evaluate(() => window.seenKeys);
    check(seen.length === 7 && seen.every(([, prevented]) => prevented),
      `F1, the arrows, Backspace, Tab, PgDn and Space had their default prevented: ${JSON.stringify(seen)}`);
    check(await page.evaluate(() => window.scrollY === 0), 'the page did not scroll');
    check(await page.evaluate(() => document.activeElement.id === 'canvas'), 'Tab left the focus on the canvas');

    // Space restarted: a fresh board, nearly empty square.
    await sleep(3500);
    img = await canvasPixels(page);
    pic = pictureOf(img, 640, 480);
    const fresh = inkIn(img, pic, 20, 84, 400, 464);
    check(fresh < dropsAfter, `Space gives a fresh board (${fresh} coloured pixels in the square, ${dropsAfter} before)`);

    // A resized window: the picture stays 4:3 and centred, with black around it.
    await page.setViewportSize({ width: 700, height: 760 });
    await sleep(400);
    img = await canvasPixels(page);
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { css: [r.width, r.height], device: [c.width, c.height], dpr: devicePixelRatio };
    });
    check(Math.abs(size.device[0] - size.css[0] * size.dpr) <= 1 && Math.abs(size.device[1] - size.css[1] * size.dpr) <= 1,
      `the canvas follows the resize at one canvas pixel per device pixel (${size.device} for ${size.css} CSS pixels)`);
    pic = pictureOf(img, 640, 480);
    let top = img.height, bottom = -1, left = img.width, right = -1;
    for (let y = 0; y < img.height; y++) {
      for (let x = 0; x < img.width; x++) {
        if (!isBlack(pixelAt(img, x, y))) {
          top = Math.min(top, y); bottom = Math.max(bottom, y); left = Math.min(left, x); right = Math.max(right, x);
        }
      }
    }
    // The board's banner starts at the top rows, the square's left edge at x 10, its bottom at y 474.
    const [, wantBottom] = pic.at(0, 474);
    const [wantLeft] = pic.at(10, 0);
    check(Math.abs(pic.w / pic.h - 4 / 3) < 0.01 && Math.abs(left - wantLeft) <= 2 && Math.abs(bottom - wantBottom) <= 2 && top > pic.y - 1,
      `after the resize the board fills a centred 4:3 picture (${pic.w} x ${pic.h} at ${pic.x},${pic.y}; ink from x ${left} to ${right}, y ${top} to ${bottom})`);
    check(img.height - pic.h > 100 && isBlack(pixelAt(img, img.width / 2, 2)) && isBlack(pixelAt(img, img.width / 2, img.height - 3)),
      'black bars above and below the picture');

    // Esc: the farewell, the end, and "Neu starten" starts the program again.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.tropfmeister.ended, null, { timeout: 20000 });
    const end = await page.evaluate(() => ({
      status: window.tropfmeister.status,
      shown: !document.getElementById('end').hidden,
      button: document.getElementById('restart').textContent,
    }));
    img = await canvasPixels(page);
    let lit = 0;
    for (let i = 0; i < img.rgba.length; i += 4 * 97) if (img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2] > 0) lit++;
    check(end.status === 0 && end.shown && end.button === 'Neu starten' && lit === 0,
      `Esc ends the program with status 0, the screen cleared and "${end.button}" shown`);
    await page.click('#restart');
    await page.waitForFunction(() => window.tropfmeister && !window.tropfmeister.ended && window.tropfmeister.machineMs() > 300, null, { timeout: 10000 });
    check(true, '"Neu starten" starts the program again');
    check(page.errors.length === 0, `nothing was logged as an error ${page.errors.join('; ')}`);
  } finally {
    await browser.close();
    server.close();
  }
});
