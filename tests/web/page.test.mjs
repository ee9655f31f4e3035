// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition in Debian's headless Chromium, against the Linux build of the same
// sources on a private X server:
//
//   node --test tests/web/page.test.mjs     SITE=build-web/site LINUX_BENCH=build/panel/vetrel
//                                           OUT=folder for the screenshots (default: a temporary one)
//
// The site is served on 127.0.0.1 by tools/web/serve.mjs, once whole and once without
// sinus_light.bmp. Screenshots and the regions that differ are left in OUT.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

import {serve} from '../../tools/web/serve.mjs';
import {LinuxBench, at, differingPixels, frameCorner, loadPng, sameRegion, samePixels, settled,
  siteInfo, waitFor} from './screens.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.SITE || path.join(root, 'build-web/site'));
const linuxProgram = path.resolve(process.env.LINUX_BENCH || path.join(root, 'build/panel/vetrel'));
const out = process.env.OUT ? path.resolve(process.env.OUT)
                            : fs.mkdtempSync(path.join(os.tmpdir(), 'vetrel-web-'));
fs.mkdirSync(out, {recursive: true});

// Content coordinates (from the content's left edge and the instrument frame's top row) of what
// the tests press.
const RADIO_PULSE = [82, 178];
const COMPRESSOR = [252, 86];
const COMPANDER = [252, 152];
const NOISE = [363, 196];
const SINE = [82, 156];
const LEVEL_EDIT = [120, 108];
const TIME_BASE_RIGHT = [612, 232];  // TrackBar1's groove right of its handle: a page step up
const VOLTS_RIGHT = [722, 232];      // TrackBar2's likewise
const ABOUT_MENU = [180, -10];

const launches = [];
async function browser(lang, extra = []) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--lang=${lang}`,
                `--accept-lang=${lang}`, '--no-first-run', '--no-default-browser-check', ...extra];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
  }
  const b = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                    headless: true, args});
  launches.push(b);
  return b;
}

// The bench's page, loaded and running, 1024 x 700 CSS pixels at 96 dpi.
async function openBench(b, url, scale = 1) {
  const page = await b.newPage();
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push(`pageerror: ${e.message}`));
  await page.setViewport({width: 1024, height: 700, deviceScaleFactor: scale});
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state !== 'loading', {timeout: 60000});
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running',
               await page.evaluate(() => document.getElementById('message').textContent));
  page.shot = (name) => settled(() => page.screenshot(), path.join(out, name));
  return page;
}

async function webClick(page, corner, [x, y]) {
  const p = at(corner, x, y);
  await page.mouse.click(p.x, p.y);
}

async function webType(page, corner, [x, y], text) {
  await webClick(page, corner, [x, y]);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.type(text);
  await page.keyboard.press('Tab');
}

function assertSame(linux, web, regions, label) {
  for (const region of regions) {
    const diff = path.join(out, `${label}-${region}-difference.png`);
    assert.equal(differingPixels(linux, web, region, diff), 0,
                 `${label}: the ${region} differs from the Linux build's (see ${diff})`);
  }
}

const ALL = ['diagram', 'oscilloscope', 'readouts'];
let whole;
let withoutSine;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site in ${site} (make web)`);
  assert.ok(fs.existsSync(linuxProgram), `no Linux build at ${linuxProgram}`);
  whole = await serve(site, {port: 0});
  withoutSine = await serve(site, {port: 0, hide: [siteInfo(site).pictures['sinus_light.bmp']]});
});

after(async () => {
  for (const b of launches) {
    await b.close();
  }
  whole?.close();
  withoutSine?.close();
});

const address = (server) => `http://127.0.0.1:${server.address().port}/`;

describe('the bench in a Russian browser, beside the Linux build in Russian', () => {
  let page;
  let linux;
  let linuxWindow;

  before(async () => {
    const b = await browser('ru');
    linux = await LinuxBench.start(linuxProgram, path.join(root, 'pictures'), 'ru_RU.UTF-8', out);
    [page, linuxWindow] = await Promise.all([openBench(b, address(whole)), linux.window('Vetrel')]);
  });
  after(() => linux?.stop());

  test('the start screen is the Linux build\'s, pixel for pixel', async () => {
    const [web, lin] = await Promise.all([page.shot('web-start.png'),
                                          linux.shot(linuxWindow, 'linux-start.png')]);
    assertSame(lin, web, ALL, 'start');
  });

  test('switches clicked and a level typed give the Linux build\'s pictures, readouts and trace',
       async () => {
    const webCorner = frameCorner(await page.shot('web-before-clicks.png'));
    const linCorner = frameCorner(await linux.shot(linuxWindow, 'linux-before-clicks.png'));
    for (const target of [RADIO_PULSE, COMPRESSOR, TIME_BASE_RIGHT, VOLTS_RIGHT]) {
      await webClick(page, webCorner, target);
      await linux.click(linuxWindow, linCorner, ...target);
    }
    await webType(page, webCorner, LEVEL_EDIT, '10');
    await linux.type(linuxWindow, linCorner, ...LEVEL_EDIT, '10');
    // The level's context menu by keyboard: Up selects its last entry, "Step down" (10 to 9);
    // then two steps up with the arrow key in the edit (11). The browser's menu opens without
    // a nested event loop, which would hang the page.
    const p = at(webCorner, ...LEVEL_EDIT);
    const [webBefore, linuxBefore] = [await page.screenshot(), await linux.screen()];
    await page.mouse.click(p.x, p.y, {button: 'right'});
    await linux.rightClick(linuxWindow, linCorner, ...LEVEL_EDIT);
    await waitFor(async () => Buffer.compare(webBefore, await page.screenshot()) !== 0 &&
                              Buffer.compare(linuxBefore, await linux.screen()) !== 0,
                  'the level\'s context menus');
    // Tab at the end leaves the edit, whose blinking caret would differ from shot to shot.
    for (const key of ['ArrowUp', 'Enter', 'ArrowUp', 'ArrowUp', 'Tab']) {
      await page.keyboard.press(key);
    }
    await linux.keys('Up', 'Return', 'Up', 'Up', 'Tab');
    const [web, lin] = await Promise.all([page.shot('web-clicked.png'),
                                          linux.shot(linuxWindow, 'linux-clicked.png')]);
    assertSame(lin, web, ALL, 'clicked');
    // The clicks did something: the compressor is lit, the readouts moved off the start's.
    const start = loadPng(path.join(out, 'web-start.png'));
    assert.ok(!sameRegion(start, web, 'diagram'), 'the clicks changed no button');
    assert.ok(!sameRegion(start, web, 'readouts'), 'the typed level changed no readout');
  });

  test('the about box is modal over the main window, and ticks go on behind it', async () => {
    const corner = frameCorner(await page.shot('web-before-about.png'));
    // The compander with the noise generator on: every tick draws new noise.
    await webClick(page, corner, COMPANDER);
    await webClick(page, corner, NOISE);
    const before = loadPng(path.join(out, 'web-before-about.png'));
    await webClick(page, corner, ABOUT_MENU);
    const aboutFile = path.join(out, 'web-about.png');
    await waitFor(async () => {
      await page.screenshot({path: aboutFile});
      // The box lies over the middle of the window and hides part of the diagram.
      const img = loadPng(aboutFile);
      return frameCorner(img) === null || !sameRegion(before, img, 'diagram');
    }, 'the about box');
    // A click on the sine switch behind the box reaches nothing.
    await webClick(page, corner, SINE);
    // Ticks go on: the part of the oscilloscope beside the box keeps changing.
    const clip = {x: at(corner, 700, 0).x, y: at(corner, 0, 20).y, width: 50, height: 160};
    const ticks = [await page.screenshot({clip})];
    await waitFor(async () => {
      ticks.push(await page.screenshot({clip}));
      return ticks.some((t) => Buffer.compare(t, ticks[0]) !== 0);
    }, 'a tick behind the about box');
    // OK, the default button, closes the box; the signal is still the radio pulse.
    await page.keyboard.press('Enter');
    const closedFile = path.join(out, 'web-after-about.png');
    await waitFor(async () => {
      await page.screenshot({path: closedFile});
      return sameRegion(before, loadPng(closedFile), 'signals') &&
             !sameRegion(before, loadPng(closedFile), 'oscilloscope');
    }, 'the about box to close with the signal buttons as they were');
    const closed = loadPng(closedFile);
    assert.ok(sameRegion(before, closed, 'signals'), 'the click behind the box changed the signal');
  });
});

test('on a screen of two pixels per CSS pixel, Qt draws at the screen\'s density', async () => {
  const page = await openBench(await browser('ru'), address(whole), 2);
  const canvas = await page.evaluate(() => {
    const c = document.querySelector('#screen canvas');
    return {width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight};
  });
  assert.deepEqual([canvas.width, canvas.height], [canvas.cssWidth * 2, canvas.cssHeight * 2]);
  await page.screenshot({path: path.join(out, 'web-hidpi.png')});
  await page.browser().close();
});

// At a fractional density Qt in the browser samples each window's picture onto the page at the
// window's place: a window between device pixels (an odd CSS pixel at 1.5) lost or doubled
// columns, and the captions and button pictures their one-pixel strokes. The pictures are the
// Linux build's at the same QT_SCALE_FACTOR exactly; Qt's own antialiased texts in the diagram
// (the controls' labels) may differ by a shade of grey.
describe('at fractional densities, beside the Linux build at the same QT_SCALE_FACTOR', () => {
  for (const scale of [1.25, 1.5]) {
    test(`at ${scale} the diagram's captions and button pictures are the Linux build's`,
         async () => {
      const linux = await LinuxBench.start(linuxProgram, path.join(root, 'pictures'),
                                           'ru_RU.UTF-8', out, {QT_SCALE_FACTOR: String(scale)});
      try {
        const [page, linuxWindow] = await Promise.all([
          openBench(await browser('ru'), address(whole), scale), linux.window('Vetrel')]);
        const lin = await linux.shot(linuxWindow, `linux-density-${scale}.png`);
        const compare = (web, label) => {
          for (const [region, tolerance] of [['signals', 0], ['diagram', 2]]) {
            const diff = path.join(out, `${label}-${region}-difference.png`);
            assert.equal(differingPixels(lin, web, region, diff, {scale, tolerance}), 0,
                         `${label}: the ${region} differs from the Linux build's (see ${diff})`);
          }
        };
        const web = await page.shot(`web-density-${scale}.png`);
        compare(web, `density-${scale}`);
        // Dragged by its title bar by 3 CSS pixels, step by step, the window comes to rest on
        // whole device pixels again.
        const corner = frameCorner(web);
        const grip = {x: corner.x / scale - 472 + 300, y: corner.y / scale - 32};
        await page.mouse.move(grip.x, grip.y);
        await page.mouse.down();
        for (let dx = 1; dx <= 3; ++dx) {
          await page.mouse.move(grip.x + dx, grip.y + dx);
        }
        await page.mouse.up();
        const file = path.join(out, `web-density-${scale}-dragged.png`);
        await waitFor(async () => {
          await page.screenshot({path: file});
          const moved = loadPng(file);
          const c = frameCorner(moved);
          return c !== null && c.x !== corner.x &&
                 differingPixels(lin, moved, 'diagram', null, {scale, tolerance: 2}) === 0;
        }, `the dragged window at ${scale} drawn as the Linux build's`).catch(() => null);
        const dragged = loadPng(file);
        assert.notEqual(frameCorner(dragged).x, corner.x, 'the drag did not move the window');
        compare(dragged, `density-${scale}-dragged`);
        await page.browser().close();
      } finally {
        linux.stop();
      }
    });
  }
});

describe('the bench without sinus_light.bmp', () => {
  test('shows the error box "Cannot open file sinus_light.bmp." titled "vetrel" and then the ' +
       'Linux build\'s window without that picture', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vetrel-no-sine-'));
    for (const f of fs.readdirSync(path.join(root, 'pictures')).filter((n) => n.endsWith('.bmp'))) {
      if (f !== 'sinus_light.bmp' && f !== 'diagram.bmp') {
        fs.copyFileSync(path.join(root, 'pictures', f), path.join(folder, f));
      }
    }
    const linux = await LinuxBench.start(linuxProgram, folder, 'ru_RU.UTF-8', out);
    try {
      const page = await openBench(await browser('ru'), address(withoutSine));
      await waitFor(() => page.consoleLines.includes('vetrel: Cannot open file sinus_light.bmp.'),
                    `the report in the console (${page.consoleLines.join(' | ')})`);
      const boxFile = path.join(out, 'web-error-box.png');
      await page.screenshot({path: boxFile});
      // The box lies over the window and hides part of the oscilloscope's frame.
      await linux.dismiss('vetrel');
      await page.keyboard.press('Enter');
      const linuxWindow = await linux.window('Vetrel');
      const [web, lin] = await Promise.all([
        waitFor(async () => {
          const img = await page.shot('web-no-sine.png');
          return frameCorner(img) !== null && img;
        }, 'the window without the box'),
        linux.shot(linuxWindow, 'linux-no-sine.png')]);
      assertSame(lin, web, ALL, 'no-sine');
      assert.equal(page.consoleLines.filter((l) => l.startsWith('vetrel:')).length, 1,
                   'one report, at start-up only');
    } finally {
      linux.stop();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });
});

describe('the readouts\' decimal separator follows the browser\'s language', () => {
  for (const [lang, linuxLang] of [['ru', 'ru_RU.UTF-8'], ['en-US', 'en_US.UTF-8']]) {
    test(`${lang}: as the Linux build under ${linuxLang}`, async () => {
      const linux = await LinuxBench.start(linuxProgram, path.join(root, 'pictures'), linuxLang, out);
      try {
        const [page, linuxWindow] = await Promise.all([openBench(await browser(lang), address(whole)),
                                                       linux.window('Vetrel')]);
        const [web, lin] = await Promise.all([page.shot(`web-${lang}.png`),
                                              linux.shot(linuxWindow, `linux-${linuxLang}.png`)]);
        assertSame(lin, web, ['readouts'], lang);
        // Qt's own texts: the level's context menu, in Russian in every browser.
        const corner = frameCorner(web);
        const p = at(corner, ...LEVEL_EDIT);
        await page.mouse.click(p.x, p.y, {button: 'right'});
        // Room for the menu above and below the click: it may open either way.
        const menu = {x: p.x, y: p.y - 200, width: 200, height: 420};
        const menuFile = path.join(out, `web-menu-${lang}.png`);
        await waitFor(async () => {
          await page.screenshot({path: menuFile, clip: menu});
          const now = loadPng(menuFile);
          const then = loadPng(path.join(out, `web-${lang}.png`));
          return !samePixels(now, then, menu);
        }, 'the context menu');
        await settled(() => page.screenshot({clip: menu}), menuFile);  // drawn whole
        // The whole page with the menu, and where the click was, for the comparison below.
        fs.writeFileSync(path.join(out, `web-menu-page-${lang}.png`), await page.screenshot());
        fs.writeFileSync(path.join(out, `web-menu-click-${lang}.json`), JSON.stringify(p));
        await page.keyboard.press('Escape');
        await page.browser().close();
      } finally {
        linux.stop();
      }
    });
  }
  test('the two languages\' readouts differ, Qt\'s menus are both Russian', () => {
    const ru = loadPng(path.join(out, 'web-ru.png'));
    const en = loadPng(path.join(out, 'web-en-US.png'));
    assert.ok(!sameRegion(ru, en, 'readouts'), '"0,775" and "0.775" look alike');
    // The menu in each page: the rows of the band right of the click (the edit's blinking caret
    // lies left of it) that changed between the page before and with the menu, as they are with
    // it (the menu's, and the title bar gone inactive): the same rows in both, Russian in both.
    const menuRows = (lang) => {
      const before = loadPng(path.join(out, `web-${lang}.png`));
      const withMenu = loadPng(path.join(out, `web-menu-page-${lang}.png`));
      const click = JSON.parse(fs.readFileSync(path.join(out, `web-menu-click-${lang}.json`), 'utf8'));
      const [x0, x1] = [Math.ceil(click.x) + 1, Math.ceil(click.x) + 200];
      const rows = [];
      for (let y = 0; y < before.height; ++y) {
        const band = (img) => img.data.subarray((y * img.width + x0) * 4, (y * img.width + x1) * 4);
        if (Buffer.compare(band(before), band(withMenu)) !== 0) {
          rows.push(Buffer.from(band(withMenu)));
        }
      }
      return rows;
    };
    const [ruMenu, enMenu] = [menuRows('ru'), menuRows('en-US')];
    assert.ok(ruMenu.length > 150, `the Russian page's menu has ${ruMenu.length} rows`);
    assert.equal(enMenu.length, ruMenu.length, 'the two menus differ in height');
    assert.ok(enMenu.every((r, i) => Buffer.compare(r, ruMenu[i]) === 0),
              'Qt\'s menu in the English browser is not the Russian one');
  });
});

describe('the page before the program runs', () => {
  // Chromium cannot be started without WebAssembly, so that browser is made by taking it away
  // before the page's scripts run; WebGL is switched off by Chromium's own switches.
  const noWasm = () => {
    delete globalThis.WebAssembly;
  };
  for (const [what, flags, prepare, words] of [
    ['without WebAssembly', [], noWasm, 'не умеет выполнять WebAssembly'],
    ['without WebGL', ['--disable-webgl', '--disable-3d-apis'], null, 'недоступен WebGL'],
  ]) {
    test(`${what}: says so in Russian and loads nothing`, async () => {
      const b = await browser('ru', flags);
      const page = await b.newPage();
      if (prepare) {
        await page.evaluateOnNewDocument(prepare);
      }
      const requested = [];
      page.on('request', (r) => requested.push(new URL(r.url()).pathname));
      await page.goto(address(whole));
      await page.waitForFunction(() => document.body.dataset.state !== 'loading');
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'failed');
      const text = await page.evaluate(() => document.getElementById('message').textContent);
      assert.ok(text.includes(words), text);
      assert.ok(!requested.some((r) => r.endsWith('.wasm')), 'the program was downloaded all the same');
      await page.screenshot({path: path.join(out, `web-${what.replaceAll(' ', '-')}.png`)});
      await b.close();
    });
  }

  test('a slow download shows its progress in the megabytes that come down, then the bench',
       async () => {
    const b = await browser('ru');
    const page = await b.newPage();
    await page.setViewport({width: 1024, height: 700, deviceScaleFactor: 1});
    // About 4 MB at 4 MB/s: a second or so of loading bar.
    await page.emulateNetworkConditions({download: 4e6, upload: 1e6, latency: 20});
    await page.goto(address(whole));
    const seen = await page.waitForFunction(() => {
      const bar = document.getElementById('progress');
      const text = document.getElementById('progress-text').textContent;
      return bar.value > 0 && bar.value < 1 && /^Загрузка программы: \d+,\d из \d+,\d МБ$/.test(text) &&
             text;
    }, {timeout: 60000, polling: 20});
    // Brotli reaches 127.0.0.1: the packed size, not the program's 9 MB.
    const packed = (siteInfo(site).packed.br / 1048576).toFixed(1).replace('.', ',');
    assert.match(await seen.jsonValue(), new RegExp(` из ${packed} МБ$`));
    await page.waitForFunction(() => document.body.dataset.state === 'running', {timeout: 60000});
    await b.close();
  });
});
