// SPDX-License-Identifier: GPL-3.0-or-later
// The page as students meet it, in Debian's headless Chromium: a change of the screen's density
// after load, a browser window narrowed and a phone's, the menu from the keyboard, a screen
// reader's view of the page, the main window's close box, and downloads that stall or fail.
//
//   node --test tests/web/students.test.mjs     SITE=build-web/site OUT=folder for screenshots
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

import {serve} from '../../tools/web/serve.mjs';
import {frameCorner, loadPng, sameRegion, settled, siteInfo, waitFor} from './screens.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.SITE || path.join(root, 'build-web/site'));
const out = process.env.OUT ? path.resolve(process.env.OUT)
                            : fs.mkdtempSync(path.join(os.tmpdir(), 'vetrel-web-'));
fs.mkdirSync(out, {recursive: true});

let browser;
let whole;
const servers = [];
const address = (server) => `http://127.0.0.1:${server.address().port}/`;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site in ${site} (make web)`);
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--lang=ru',
                '--accept-lang=ru', '--no-first-run', '--no-default-browser-check',
                '--allow-file-access-from-files'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
  }
  browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                    headless: true, args});
  whole = await serve(site, {port: 0});
  servers.push(whole);
});

after(async () => {
  await browser?.close();
  for (const s of servers) {
    s.close();
  }
});

async function open(url, {width = 1024, height = 700, scale = 1} = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  await page.setViewport({width, height, deviceScaleFactor: scale});
  await page.goto(url);
  return page;
}

async function running(page) {
  await page.waitForFunction(() => document.body.dataset.state !== 'loading', {timeout: 60000});
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running',
               await page.evaluate(() => document.getElementById('message').textContent));
  // The first tick has drawn the oscilloscope.
  await waitFor(async () => frameCorner(await shot(page)) !== null, 'the bench\'s window');
  return page;
}

async function shot(page, file = path.join(out, 'students-scratch.png')) {
  await page.screenshot({path: file});
  return loadPng(file);
}

const settledShot = (page, name) => settled(() => page.screenshot(), path.join(out, name));
function differingShare(a, b) {
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    differing += a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] ||
                 a.data[i + 2] !== b.data[i + 2];
  }
  return differing / (a.width * a.height);
}

describe('a change of the screen\'s density after load', () => {
  test('every window is painted as a page loaded at that density shows it', async () => {
    const page = await running(await open(address(whole)));
    const atOne = await settledShot(page, 'density-1.png');
    for (const scale of [1.25, 1.5, 1]) {
      await page.setViewport({width: 1024, height: 700, deviceScaleFactor: scale});
      const changed = await settledShot(page, `density-changed-${scale}.png`);
      const fresh = scale === 1 ? atOne
                                : await settledShot(await running(await open(address(whole), {scale})),
                                                    `density-fresh-${scale}.png`);
      assert.equal(changed.width, fresh.width);
      // At a fractional density a few edges (the spin edits' arrows, the track bars' ticks) are
      // drawn a device pixel apart by a window's first paint and by a later one; a window left
      // blank or with garbage differs in a tenth of the page and more.
      const differing = differingShare(changed, fresh);
      assert.ok(differing < 0.01,
                `at ${scale}, ${(differing * 100).toFixed(2)} % of the page differs from one ` +
                `loaded at ${scale} (density-changed-${scale}.png)`);
    }
  });
});

describe('a browser window smaller than the bench', () => {
  test('narrowed after load: the window is moved back onto the page, whole', async () => {
    const page = await running(await open(address(whole), {width: 1920, height: 1080}));
    // The notebook, open beside the bench on a wide page, would lie over it on a narrow one.
    await page.addStyleTag({content: '#notebook, #notebook-toggle { display: none !important; }'});
    await page.setViewport({width: 1024, height: 600, deviceScaleFactor: 1});
    const img = await waitFor(async () => {
      const now = await shot(page);
      const corner = frameCorner(now);
      // The instrument frame, its readouts at the bottom included, lies on the page.
      return corner && corner.x + 281 <= now.width && corner.y + 320 <= now.height && now;
    }, 'the oscilloscope and readouts back on the page');
    fs.writeFileSync(path.join(out, 'narrowed.png'), await page.screenshot());
    assert.ok(img);
    assert.equal(await page.evaluate(() => document.getElementById('small-screen').hidden), true,
                 'a word for a small screen where the bench fits');
  });

  test('a phone: the page scrolls to the whole window and says the screen is small', async () => {
    const page = await running(await open(address(whole), {width: 390, height: 844}));
    await page.waitForFunction(() => !document.getElementById('small-screen').hidden);
    const text = await page.evaluate(() => document.getElementById('small-screen').textContent);
    assert.match(text, /прокрутите страницу/);
    const room = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth,
      canvas: document.querySelector('#screen canvas').getBoundingClientRect().width,
    }));
    assert.ok(room.canvas > 769 && room.scroll >= room.canvas, JSON.stringify(room));
    // Scrolled to the right, the oscilloscope's frame is on the screen.
    await page.evaluate(() => window.scrollTo(document.documentElement.scrollWidth, 0));
    await waitFor(async () => frameCorner(await shot(page, path.join(out, 'phone.png'))) !== null,
                  'the instrument frame after scrolling');
  });
});

test('the menu from the keyboard: Alt, Right, Enter opens the about box, Enter closes it',
     async () => {
  const page = await running(await open(address(whole)));
  const before = await settledShot(page, 'keyboard-before.png');
  await page.keyboard.press('Alt');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await waitFor(async () => {
    const now = await shot(page, path.join(out, 'keyboard-about.png'));
    return frameCorner(now) === null || !sameRegion(before, now, 'diagram');
  }, 'the about box');
  await page.keyboard.press('Enter');
  const closed = await settledShot(page, 'keyboard-after.png');
  // Right went to the menu, not to the time base's track bar: the window is as it was.
  assert.ok(sameRegion(before, closed, 'diagram') && sameRegion(before, closed, 'oscilloscope'),
            'the window changed (keyboard-after.png)');
});

describe('a screen reader\'s view', () => {
  test('the canvas is labelled, the controls are named and operable, the readouts are live',
       async () => {
    const page = await running(await open(address(whole)));
    await page.waitForFunction(() => document.querySelectorAll('#access-windows button').length > 5);
    const tree = await page.accessibility.snapshot({interestingOnly: true});
    const nodes = [];
    (function walk(n) {
      nodes.push(n);
      (n.children || []).forEach(walk);
    })(tree);
    assert.ok(nodes.some((n) => /Окно стенда/.test(n.name || '')), 'no label on the canvas');
    const buttons = nodes.filter((n) => n.role === 'button' && n.name);
    const names = buttons.map((n) => n.name);
    for (const name of ['Синус', 'Радиоимпульс', 'О программе']) {
      assert.ok(names.some((n) => n.includes(name)), `no button "${name}" in ${names.join(', ')}`);
    }
    assert.ok(nodes.some((n) => n.role === 'spinbutton' && n.name), 'no named spin edit');
    assert.ok(nodes.some((n) => n.role === 'slider' && n.name), 'no named track bar');
    const status = await page.$eval('#access-readouts', (e) => ({
      live: e.getAttribute('aria-live'), text: e.textContent}));
    assert.equal(status.live, 'polite');
    assert.match(status.text, /\d/);
    // The radio pulse pressed from the page: its button is pressed, the window shows it.
    const before = await settledShot(page, 'access-before.png');
    const pulse = await page.evaluateHandle(() => [...document.querySelectorAll('#access-windows button')]
      .find((b) => b.textContent.includes('Радиоимпульс')));
    // As a keyboard user presses it: focused (the panel then shows), then Enter.
    await pulse.focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction((b) => b.getAttribute('aria-pressed') === 'true', {}, pulse);
    await waitFor(async () => !sameRegion(before, await shot(page), 'signals'),
                  'the radio pulse lit in the window');
    // The level typed into its field: the readouts change in the live region.
    const was = await page.$eval('#access-readouts', (e) => e.dataset.latest);
    const level = await page.evaluateHandle(() => [...document.querySelectorAll('#access-windows input')]
      .find((i) => i.type === 'number' && /^Уровень/.test(i.getAttribute('aria-label'))));
    assert.ok(await level.evaluate((i) => i !== undefined), 'no field for the generator\'s level');
    await level.evaluate((e) => {
      e.value = '-10';
      e.dispatchEvent(new Event('change'));
    });
    await page.waitForFunction((w) => {
      const r = document.getElementById('access-readouts');
      return r.dataset.latest !== w && r.textContent === r.dataset.latest;
    }, {timeout: 10000}, was);
  });
});

test('the main window\'s close box ends the program, and the page offers a restart', async () => {
  const page = await running(await open(address(whole)));
  const img = await settledShot(page, 'close-before.png');
  const corner = frameCorner(img);
  // The close box at the title bar's right end, above the instrument frame's right edge.
  await page.mouse.click(corner.x + 285, corner.y - 33);
  await page.waitForFunction(() => document.body.dataset.state === 'ended', {timeout: 10000});
  assert.equal(await page.$eval('#retry', (b) => b.textContent), 'Запустить снова');
  await page.screenshot({path: path.join(out, 'closed.png')});
  await page.click('#retry');
  await running(page);
});

test('a copy with Ctrl+C reaches the clipboard without a note on the console', async () => {
  const page = await running(await open(address(whole)));
  await page.browserContext().overridePermissions(address(whole),
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  // The frequency's field (8000 at start), all of it copied.
  const corner = frameCorner(await settledShot(page, 'copy-before.png'));
  await page.mouse.click(corner.x - 472 + 120, corner.y + 72);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => navigator.clipboard.readText().then((t) => t === '8000'),
                             {timeout: 10000});
  assert.deepEqual(page.consoleLines.filter((l) => /copy/i.test(l)), []);
});

describe('downloads that fail', () => {
  const info = siteInfo(site);
  const message = (page) => page.$eval('#message', (m) => m.textContent);
  const retryShown = (page) => page.$eval('#actions', (a) => !a.hidden);

  test('a stalled download says so after 15 seconds, and "Повторить" loads the bench', async () => {
    const page = await (await browser.createBrowserContext()).newPage();
    await page.setViewport({width: 1024, height: 700, deviceScaleFactor: 1});
    await page.setRequestInterception(true);
    let hold = true;
    page.on('request', (r) => {
      if (hold && r.url().endsWith('.wasm')) {
        return;  // never answered: the connection hangs
      }
      r.continue();
    });
    await page.goto(address(whole));
    await page.waitForFunction(() => document.body.dataset.state === 'failed', {timeout: 40000});
    assert.match(await message(page), /остановилась/);
    assert.ok(await retryShown(page));
    hold = false;
    await page.click('#retry');
    await running(page);
  });

  for (const [what, hide, words, retry] of [
    ['the program missing on the server (404)', [info.wasm], /нет файла программы.*404/, true],
    ['the page\'s script missing', [Object.keys(siteInfo(site)).length &&
      fs.readdirSync(site).find((f) => /^vetrel-page\..*\.js$/.test(f))], /сценарий страницы/, true],
  ]) {
    test(`${what}: its own message`, async () => {
      const server = await serve(site, {port: 0, hide});
      servers.push(server);
      const page = await open(address(server));
      await page.waitForFunction(() => document.body.dataset.state === 'failed', {timeout: 20000});
      assert.match(await message(page), words);
      assert.equal(await retryShown(page), retry);
      assert.equal(await page.$eval('#loading', (l) => l.hidden), true, 'the loading bar stays');
    });
  }

  test('opened from disk: says it needs a web server, loads nothing', async () => {
    const page = await open(`file://${path.join(site, 'index.html')}`);
    await page.waitForFunction(() => document.body.dataset.state === 'failed');
    assert.match(await message(page), /как файл с диска.*http:\/\//s);
    assert.equal(await retryShown(page), false);
  });

  test('without JavaScript: the message alone, no loading bar', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(address(whole));
    const seen = await page.evaluate(() => document.body.innerText);
    assert.match(seen, /должен быть включён JavaScript/);
    assert.doesNotMatch(seen, /Загрузка программы/);
    assert.equal(await page.$eval('#loading', (l) => l.hidden), true);
  });
});

test('a return visit asks for index.html again (304) and takes the program from the cache',
     async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1024, height: 700, deviceScaleFactor: 1});
  await page.goto(address(whole));
  await running(page);
  const seen = [];
  page.on('response', (r) => seen.push({url: new URL(r.url()).pathname, status: r.status(),
                                        cached: r.fromCache()}));
  await page.reload();
  await running(page);
  const index = seen.find((r) => r.url === '/');
  const wasm = seen.find((r) => r.url.endsWith('.wasm'));
  assert.equal(index?.status, 304, JSON.stringify(seen));
  assert.ok(wasm?.cached, `the program was downloaded again: ${JSON.stringify(wasm)}`);
});
