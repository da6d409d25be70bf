// Identity across hosts: each replay script of the table runs in the native
// replay tool and in the browser's deterministic mode (the same program, on
// the same headless program clock, compiled for the browser); every shot must
// be the same, pixel for pixel.
//
//   node identity_test.mjs --site build-web/site --replay build/tropfmeister-replay
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { argument, check, launch, loadPlaywright, openPage, readPng, runSuite, serve } from './harness.mjs';

const kScripts = [
  { name: 'title', what: 'the title field after 1 s', script: '1 shot title.png\n1.1 quit\n' },
  { name: 'board', what: 'the board mid-run with the panel', script: '0.5 key x\n5 shot board.png\n5.1 quit\n' },
  { name: 'square', what: 'the growing square mid-way', script: '0.5 key x\n3.14 shot square.png\n3.2 quit\n' },
  {
    name: 'dialog',
    what: 'the drop-count dialog after a refusal',
    script: '0.5 key x\n4 key Enter\n4.5 type 0\n4.6 key Enter\n5.5 shot dialog.png\n5.6 quit\n',
  },
  { name: 'help', what: 'the help page', script: '0.5 key x\n4 key F1\n8 shot help.png\n8.1 quit\n' },
  {
    name: 'saver',
    what: 'a screen saver frame and its key help',
    script: '0.5 key x\n4 key F2\n5.3 shot saver.png\n5.4 key ?\n6 shot saver-help.png\n6.1 quit\n',
  },
  { name: 'farewell', what: 'the farewell', script: '0.5 key x\n4 key Esc\n7 shot farewell.png\n' },
  {
    name: 'clock',
    what: 'another start time of day (other drops)',
    clock: '08:15:30.25',
    script: '0.5 key x\n4.5 shot other-drops.png\n4.6 quit\n',
  },
];

const site = argument('site', 'build-web/site');
const replayTool = argument('replay', 'build/tropfmeister-replay');
const playwright = await loadPlaywright(site);

function nativeShots(entry, dir) {
  const scriptPath = join(dir, entry.name + '.replay');
  writeFileSync(scriptPath, entry.script);
  const out = join(dir, entry.name);
  const args = ['--out', out, scriptPath];
  if (entry.clock) args.unshift('--clock', entry.clock);
  execFileSync(replayTool, args);
  const names = [...entry.script.matchAll(/shot (\S+)/g)].map((m) => m[1]);
  return names.map((name) => ({ name, ...readPng(readFileSync(join(out, name))) }));
}

async function browserShots(browser, url, entry) {
  const page = await openPage(browser);
  const query = `?script=/scripts/${entry.name}.replay` + (entry.clock ? `&clock=${entry.clock}` : '');
  await page.goto(url + '/' + query);
  await page.waitForFunction(() => window.tropfmeister && window.tropfmeister.ended, null, { timeout: 30000 });
  const shots = await page.evaluate(() =>
    window.tropfmeister.shots.map((s) => {
      let text = '';
      for (let i = 0; i < s.rgba.length; i += 0x8000) text += String.fromCharCode.apply(null, s.rgba.subarray(i, i + 0x8000));
      return { name: s.name, width: s.width, height: s.height, data: btoa(text) };
    }));
  const status = await page.evaluate(() => window.tropfmeister.status);
  const errors = page.errors;
  await page.close();
  return { status, errors, shots: shots.map((s) => ({ ...s, rgba: Buffer.from(s.data, 'base64') })) };
}

function firstDifference(a, b) {
  let count = 0, first = -1;
  for (let i = 0; i < a.rgba.length; i += 4) {
    if (a.rgba.readUInt32LE(i) !== b.rgba.readUInt32LE(i)) {
      count += 1;
      if (first < 0) first = i / 4;
    }
  }
  return count === 0 ? '' : `${count} pixels differ, the first at (${first % a.width}, ${Math.floor(first / a.width)})`;
}

await runSuite('web identity: native replay tool and browser, shot by shot', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tropf-identity-'));
  const scripts = new Map(kScripts.map((e) => [`/scripts/${e.name}.replay`, e.script]));
  const { server, url } = await serve(site, scripts);
  const browser = await launch(playwright);
  try {
    for (const entry of kScripts) {
      const native = nativeShots(entry, dir);
      const web = await browserShots(browser, url, entry);
      check(web.status === 0 && web.errors.length === 0, `${entry.name}: the browser's replay ends with status 0, nothing logged as an error ${web.errors.join('; ')}`);
      check(web.shots.length === native.length && web.shots.every((s, i) => s.name === native[i].name),
        `${entry.name}: the same shots (${native.map((s) => s.name).join(', ')})`);
      for (let i = 0; i < Math.min(native.length, web.shots.length); i++) {
        const n = native[i], w = web.shots[i];
        const sameSize = n.width === w.width && n.height === w.height;
        const diff = sameSize ? firstDifference(n, w) : `${w.width} x ${w.height} instead of ${n.width} x ${n.height}`;
        check(diff === '', `${entry.name}: ${entry.what}, ${n.name} (${n.width} x ${n.height}) identical ${diff}`);
      }
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
