// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the browser edition, printed (a benchmark, not a test: nothing is asserted):
//
//   node tests/web/benchmark.mjs    SITE=build-web/site BENCH_TICK=build/bench/bench_tick
//
// - the download: what a browser fetches for the page, as published (brotli, and gzip for a
//   server without brotli), against the goal of 4.5 MB;
// - the time from navigation to the first oscilloscope picture in headless Chromium on
//   127.0.0.1, the median of five loads, against the goal of 1.5 s (each screenshot takes a few
//   milliseconds, so the figure is late by at most one screenshot);
// - a tick's cost in the page (the timer's task and the frame that shows it, from Chromium's
//   trace), against the native build's tick on the offscreen platform (bench_tick);
// - the idle cost: the CPU time of all of Chromium's processes over 10 s with the bench open and
//   untouched, against a bare Qt page (tests/web/bare/, BARE=build-web/bare: a window of the
//   bench's size with one label changed at each tick of the same timer), with the frames each
//   draws a second. SwiftShader draws the frames here, on the CPU, so the ratio is the figure;
// - the start-up against the same bare page: from navigation to the first frame that shows the
//   page's window (its title bar drawn), the two pages loaded in turn, each in a fresh browser
//   context, and the ratio taken pair by pair.
import {execFile, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';
import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

import {serve} from '../../tools/web/serve.mjs';
import {siteInfo} from './screens.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.SITE || path.join(root, 'build-web/site'));
const benchTick = path.resolve(process.env.BENCH_TICK || path.join(root, 'build/bench/bench_tick'));
const bare = path.resolve(process.env.BARE || path.join(root, 'build-web/bare'));
const MB = 1e6;

function downloadSizes() {
  const info = siteInfo(site);
  const page = fs.readdirSync(site).filter((f) => /^(vetrel|notebook)[-_.].*\.(css|js|png|wasm)$/.test(f));
  const files = ['index.html', ...page, ...Object.values(info.pictures)];
  const size = (f, suffix) => {
    const packed = path.join(site, f + suffix);
    return fs.statSync(fs.existsSync(packed) ? packed : path.join(site, f)).size;
  };
  const sum = (suffix) => files.reduce((total, f) => total + size(f, suffix), 0);
  return {plain: sum(''), gzip: sum('.gz'), brotli: sum('.br')};
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Whether the clip shows the oscilloscope's green background: the first tick has drawn it.
function showsScope(png) {
  const img = PNG.sync.read(Buffer.from(png));
  let green = 0;
  for (let i = 0; i < img.data.length; i += 4) {
    green += img.data[i] === 0x30 && img.data[i + 1] === 0x52 && img.data[i + 2] === 0x36;
  }
  return green > img.width * img.height / 4;
}

// The CPU seconds used so far by process `pid` and every process below it.
function cpuSeconds(pid) {
  const ticks = Number(spawnSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}).stdout) || 100;
  const stats = new Map();
  for (const entry of fs.readdirSync('/proc').filter((e) => /^\d+$/.test(e))) {
    try {
      const text = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(entry), {parent: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12])});
    } catch {
      // gone meanwhile
    }
  }
  const below = (p) => p === pid || (stats.has(p) && stats.get(p).parent > 1 && below(stats.get(p).parent));
  let total = 0;
  for (const [p, s] of stats) {
    total += below(p) ? s.cpu : 0;
  }
  return total / ticks;
}

// Whether the strip across the top of a centred window shows Qt's title bar (its blue over most
// of the strip's width on one row): the window's first frame has been drawn.
function showsTitleBar(png) {
  const img = PNG.sync.read(Buffer.from(png));
  for (let y = 0; y < img.height; ++y) {
    let blue = 0;
    for (let x = 0; x < img.width; ++x) {
      const i = (y * img.width + x) * 4;
      blue += img.data[i] === 0x30 && img.data[i + 1] === 0x8c && img.data[i + 2] === 0xc6;
    }
    if (blue > img.width * 0.9) {
      return true;
    }
  }
  return false;
}

// Milliseconds from navigation to the first frame with the page's window, in a fresh context.
async function firstWindowFrame(browser, url) {
  // Both windows are centred in a 1024 x 700 page; their title bars lie within this strip.
  const strip = {x: 400, y: 140, width: 200, height: 80};
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 1024, height: 700, deviceScaleFactor: 1});
    const started = performance.now();
    await page.goto(url, {waitUntil: 'domcontentloaded'});
    while (!showsTitleBar(await page.screenshot({clip: strip}))) {
      if (performance.now() - started > 60000) {
        throw new Error(`no window drawn within a minute at ${url}`);
      }
    }
    return performance.now() - started;
  } finally {
    await context.close();
  }
}

// One page's idle cost: its own browser, the page running and left alone for 10 s.
async function idleCost(url, args, viewport) {
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          headless: true, args});
  try {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(() => {
      window.vetrelFrames = 0;
      const request = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => request((t) => {
        ++window.vetrelFrames;
        f(t);
      });
    });
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'running', {timeout: 60000});
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const pid = browser.process().pid;
    const [cpu0, frames0, t0] = [cpuSeconds(pid), await page.evaluate(() => window.vetrelFrames),
                                 performance.now()];
    await new Promise((resolve) => setTimeout(resolve, 10000));
    const seconds = (performance.now() - t0) / 1000;
    return {core: (cpuSeconds(pid) - cpu0) / seconds,
            frames: (await page.evaluate(() => window.vetrelFrames) - frames0) / seconds};
  } finally {
    await browser.close();
  }
}

async function main() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--lang=ru',
                '--accept-lang=ru', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const server = await serve(site, {port: 0});
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          headless: true, args});
  try {
    const sizes = downloadSizes();
    console.log(`download: ${(sizes.brotli / MB).toFixed(2)} MB with brotli, ` +
                `${(sizes.gzip / MB).toFixed(2)} MB with gzip, ${(sizes.plain / MB).toFixed(2)} MB ` +
                'uncompressed (goal: at most 4.5 MB)');

    // The oscilloscope lies right of the window's middle: a clip there, in a 1024 x 700 page.
    const clip = {x: 700, y: 240, width: 60, height: 120};
    const times = [];
    for (let run = 0; run < 5; ++run) {
      const context = await browser.createBrowserContext();  // nothing cached from the last load
      const page = await context.newPage();
      await page.setViewport({width: 1024, height: 700, deviceScaleFactor: 1});
      const started = performance.now();
      await page.goto(url, {waitUntil: 'domcontentloaded'});
      for (;;) {
        if (showsScope(await page.screenshot({clip}))) {
          break;
        }
        if (performance.now() - started > 60000) {
          throw new Error('no oscilloscope picture within a minute');
        }
      }
      times.push(performance.now() - started);
      await context.close();
    }
    console.log(`first oscilloscope picture: ${(median(times) / 1000).toFixed(2)} s after ` +
                `navigation, median of ${times.length} (${times.map((t) => (t / 1000).toFixed(2)).join(', ')}) ` +
                '(goal: at most 1.5 s)');

    // Ticks from Chromium's trace: each 200 ms timer task and the animation frame after it.
    const page = await browser.newPage();
    await page.setViewport({width: 1024, height: 700, deviceScaleFactor: 1});
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'running', {timeout: 60000});
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await page.tracing.start({categories: ['devtools.timeline']});
    await new Promise((resolve) => setTimeout(resolve, 4000));
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString());
    const events = (trace.traceEvents || trace).filter((e) => e.ph === 'X' && e.dur !== undefined);
    const frames = events.filter((e) => e.name === 'FireAnimationFrame');
    // The refresh timer is armed anew for about 200 ms after each tick; Qt's own short timers
    // are left out.
    const all = trace.traceEvents || trace;
    const tickTimers = new Set(all.filter((e) => e.name === 'TimerInstall' &&
                                            e.args?.data?.timeout >= 150)
                                  .map((e) => e.args.data.timerId));
    const ticks = [];
    for (const t of events.filter((e) => e.name === 'TimerFire' &&
                                         tickTimers.has(e.args?.data?.timerId))) {
      const frame = frames.find((f) => f.ts >= t.ts + t.dur && f.ts - (t.ts + t.dur) < 50000);
      ticks.push({timer: t.dur, frame: frame ? frame.dur : 0});
    }
    if (ticks.length === 0) {
      console.log('a tick in the page: no tick in the trace');
    } else {
      const timer = median(ticks.map((t) => t.timer)) / 1000;
      const frame = median(ticks.map((t) => t.frame)) / 1000;
      console.log(`a tick in the page: ${(timer + frame).toFixed(2)} ms (the timer's task ` +
                  `${timer.toFixed(2)} ms, the frame that shows it ${frame.toFixed(2)} ms), median ` +
                  `of ${ticks.length} ticks`);
    }
  } finally {
    await browser.close();
  }

  if (fs.existsSync(path.join(bare, 'vetrel-bare.wasm'))) {
    const bareServer = await serve(bare, {port: 0});
    try {
      const bareUrl = `http://127.0.0.1:${bareServer.address().port}/`;
      const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                              headless: true, args});
      try {
        const pairs = [];
        for (let run = 0; run < 9; ++run) {
          const bench = await firstWindowFrame(browser, url);
          const plain = await firstWindowFrame(browser, bareUrl);
          pairs.push({bench, plain, ratio: bench / plain});
        }
        const pairsShown = pairs.slice(1);  // the first pair warms the browser's caches of code
        console.log(`start-up to the window's first frame: the bench ` +
                    `${median(pairsShown.map((p) => p.bench)).toFixed(0)} ms, a bare Qt page ` +
                    `${median(pairsShown.map((p) => p.plain)).toFixed(0)} ms, ratio pair by pair ` +
                    `${median(pairsShown.map((p) => p.ratio)).toFixed(2)} (from ` +
                    `${Math.min(...pairsShown.map((p) => p.ratio)).toFixed(2)} to ` +
                    `${Math.max(...pairsShown.map((p) => p.ratio)).toFixed(2)}), median of ` +
                    `${pairsShown.length} pairs after one warm-up pair`);
      } finally {
        await browser.close();
      }
      for (const viewport of [{width: 1024, height: 700, deviceScaleFactor: 1},
                              {width: 1920, height: 1080, deviceScaleFactor: 1},
                              {width: 1024, height: 700, deviceScaleFactor: 2}]) {
        const bench = await idleCost(url, args, viewport);
        const plain = await idleCost(bareUrl, args, viewport);
        console.log(`idle at ${viewport.width}x${viewport.height}, ${viewport.deviceScaleFactor}x: ` +
                    `the bench ${(bench.core * 100).toFixed(1)} % of a core at ${bench.frames.toFixed(1)} ` +
                    `frames/s, a bare Qt page ${(plain.core * 100).toFixed(1)} % at ` +
                    `${plain.frames.toFixed(1)} frames/s: ${(bench.core / plain.core).toFixed(2)} x ` +
                    '(goal: at most 2 x)');
      }
    } finally {
      bareServer.close();
    }
  } else {
    console.log(`idle cost: no bare Qt page in ${bare} (cmake --build build-web --target web-bare)`);
  }
  server.close();

  if (fs.existsSync(benchTick)) {
    const {stdout} = await promisify(execFile)(benchTick,
      ['--benchmark_filter=BM_TickStartState', '--benchmark_format=json'],
      {env: {...process.env, QT_QPA_PLATFORM: 'offscreen'}, cwd: path.join(root, 'pictures')});
    const result = JSON.parse(stdout).benchmarks[0];
    console.log(`a tick of the native build (bench_tick, offscreen): ` +
                `${(result.real_time / 1000).toFixed(3)} ms`);
  } else {
    console.log(`a tick of the native build: ${benchTick} is not built (make bench)`);
  }
}

await main();
