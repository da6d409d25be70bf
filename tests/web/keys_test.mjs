// The browser's key events to the program's keys, in the browser: each row is
// a keydown (and keyup) as the browser gives it (key and code, modifiers),
// dispatched to the canvas; the program's key buffer is read before the
// program sees it.
//
//   node keys_test.mjs --site build-web/site
import { argument, check, launch, loadPlaywright, openPage, runSuite, serve } from './harness.mjs';

const site = argument('site', 'build-web/site');
const playwright = await loadPlaywright(site);

// want: the keys in the buffer ("c:CHAR" or "s:SCAN"); downs: key-downs counted;
// browser: the event was left to the browser (default not prevented).
const kRows = [
  { what: 'ä on a German layout', key: 'ä', code: 'Quote', want: 'c:132', downs: 1 },
  { what: 'ß', key: 'ß', code: 'Minus', want: 'c:225', downs: 1 },
  { what: 'AltGr+Q gives @', key: '@', code: 'KeyQ', altGraph: true, want: 'c:64', downs: 1 },
  { what: 'AltGr+Q as Windows reports it (Ctrl+Alt)', key: '@', code: 'KeyQ', ctrl: true, alt: true, want: 'c:64', downs: 1 },
  { what: 'F1', key: 'F1', code: 'F1', want: 's:59', downs: 1 },
  { what: 'Shift+F1', key: 'F1', code: 'F1', shift: true, want: 's:84', downs: 1 },
  { what: 'Alt+x', key: 'x', code: 'KeyX', alt: true, want: 's:45', downs: 1 },
  { what: 'Ctrl+C', key: 'c', code: 'KeyC', ctrl: true, want: 'c:3', downs: 1 },
  { what: 'keypad 8 with NumLock', key: '8', code: 'Numpad8', numLock: true, want: 'c:56', downs: 1 },
  { what: 'keypad 8 without NumLock', key: 'ArrowUp', code: 'Numpad8', want: 's:72', downs: 1 },
  { what: 'Shift alone', key: 'Shift', code: 'ShiftLeft', shift: true, want: '', downs: 1 },
  { what: 'Ctrl alone (given at its release)', key: 'Control', code: 'ControlLeft', ctrl: true, want: '', downs: 1 },
  { what: 'Enter', key: 'Enter', code: 'Enter', want: 'c:13', downs: 1 },
  { what: 'Space', key: ' ', code: 'Space', want: 'c:32', downs: 1 },
  { what: 'Ctrl+L is the browser\'s', key: 'l', code: 'KeyL', ctrl: true, want: '', downs: 0, browser: true },
  { what: 'F5 is the browser\'s', key: 'F5', code: 'F5', want: '', downs: 0, browser: true },
  { what: 'Ctrl+Shift+I is the browser\'s', key: 'I', code: 'KeyI', ctrl: true, shift: true, want: '', downs: 0, browser: true },
];

await runSuite('web keys: browser key events to PC keys', async () => {
  const { server, url } = await serve(site);
  const browser = await launch(playwright);
  try {
    const page = await openPage(browser);
    await page.goto(url + '/');
    await page.waitForFunction(() => window.tropfmeister && window.tropfmeister.machineMs() > 100, null, { timeout: 10000 });
    for (const row of kRows) {
      const got = await page.evaluate((r) => {
        const canvas = document.getElementById('canvas');
        const init = {
          key: r.key, code: r.code, shiftKey: !!r.shift, ctrlKey: !!r.ctrl, altKey: !!r.alt,
          modifierAltGraph: !!r.altGraph, modifierNumLock: !!r.numLock, bubbles: true, cancelable: true,
        };
        const before = window.tropfmeister.takeKeys().split(';')[0];
        const down = new KeyboardEvent('keydown', init);
        canvas.dispatchEvent(down);
        // A modifier's own release: the modifier is no longer held.
        const up = { ...init };
        if (r.key === 'Shift') up.shiftKey = false;
        if (r.key === 'Control') up.ctrlKey = false;
        canvas.dispatchEvent(new KeyboardEvent('keyup', up));
        const [downs, keys] = window.tropfmeister.takeKeys().split(';');
        return { keys, downs: Number(downs) - Number(before), prevented: down.defaultPrevented };
      }, row);
      const ok = got.keys === row.want && got.downs === row.downs && got.prevented === !row.browser;
      check(ok, `${row.what}: "${got.keys}", ${got.downs} key-down(s), default ${got.prevented ? 'prevented' : 'left to the browser'}`);
    }
    check(page.errors.length === 0, `nothing was logged as an error ${page.errors.join('; ')}`);
  } finally {
    await browser.close();
    server.close();
  }
});
