// What the browser tests share: the site served on a free local port, Debian's
// chromium driven by playwright-core, a reader of the replay tool's PNGs, and
// small checks that name what went wrong.
import { createServer } from 'node:http';
import { existsSync, readFileSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { inflateSync } from 'node:zlib';

export const kSkip = 77;  // ctest's SKIP_RETURN_CODE

// The web tests need the site (./setup.sh web) and playwright-core (npm ci in
// tests/web). Without them a suite says so in one line and is skipped.
export async function loadPlaywright(site) {
  if (!existsSync(join(site, 'index.html')) || !existsSync(join(site, 'tropfmeister.wasm'))) {
    console.log(`SKIPPED: no web build at ${site} (./setup.sh web builds it; ./setup.sh test does)`);
    process.exit(kSkip);
  }
  try {
    return await import('playwright-core');
  } catch {
    console.log('SKIPPED: playwright-core is not installed (npm ci in tests/web; ./setup.sh test does)');
    process.exit(kSkip);
  }
}

const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the site folder, and extra texts under their own paths (replay scripts).
export function serve(site, extra = new Map()) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (extra.has(path)) {
      res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(extra.get(path));
      return;
    }
    const file = normalize(join(site, path === '/' ? 'index.html' : path));
    if (!file.startsWith(normalize(site)) || !existsSync(file)) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}` }));
  });
}

export async function launch(playwright) {
  const executablePath = process.env.TROPF_CHROMIUM || '/usr/bin/chromium';
  return playwright.chromium.launch({ executablePath, args: ['--no-sandbox'] });
}

// A page that records what the browser logs as an error.
export async function openPage(browser, viewport = { width: 1000, height: 800 }) {
  const page = await browser.newPage({ viewport });
  page.errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.errors.push('console: ' + m.text());
  });
  page.on('pageerror', (e) => page.errors.push('page error: ' + e.message));
  return page;
}

// ---- Checks ---------------------------------------------------------------------

let failures = 0;

export function check(ok, what) {
  if (ok) {
    console.log('  ok    ' + what);
  } else {
    failures += 1;
    console.log('  FAIL  ' + what);
  }
  return ok;
}

// Runs the suite's body; the exit status tells ctest the outcome.
export async function runSuite(name, body) {
  const t0 = Date.now();
  console.log(name);
  try {
    await body();
  } catch (e) {
    failures += 1;
    console.log('  FAIL  ' + (e && e.stack ? e.stack : e));
  }
  console.log(`${name}: ${failures === 0 ? 'passed' : failures + ' failed'} in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  process.exit(failures === 0 ? 0 : 1);
}

export function argument(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

// ---- PNG ------------------------------------------------------------------------

// The pixels of an 8-bit RGB or RGBA PNG without interlacing (the replay
// tool's shots), as RGBA bytes.
export function readPng(bytes) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error('not a PNG');
  let pos = 8;
  let width = 0, height = 0, colorType = 0;
  const data = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colorType = body[9];
      if (body[8] !== 8 || (colorType !== 2 && colorType !== 6) || body[12] !== 0) throw new Error('unsupported PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const channels = colorType === 2 ? 3 : 4;
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    rgba[i * 4] = rows[i * channels];
    rgba[i * 4 + 1] = rows[i * channels + 1];
    rgba[i * 4 + 2] = rows[i * channels + 2];
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// ---- The canvas -----------------------------------------------------------------

// The canvas's pixels (device pixels) as { width, height, rgba: Buffer }.
export async function canvasPixels(page) {
  const r = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(s) };
  });
  return { width: r.width, height: r.height, rgba: Buffer.from(r.data, 'base64') };
}

export function pixelAt(img, x, y) {
  const i = (Math.round(y) * img.width + Math.round(x)) * 4;
  return [img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]];
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
