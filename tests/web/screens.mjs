// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots of the main window, in the browser and from the Linux build on a private X server,
// compared region by region. Every place is given from the top-left corner of the instrument
// frame (the black frame around the oscilloscope and the readouts), found in each picture, so
// the window may lie anywhere on the screen or the page. The regions (pixels at 96 dpi):
import {execFile, spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {promisify} from 'node:util';
import {PNG} from 'pngjs';

const run = promisify(execFile);
// The private X server's starter, which hands on only a display that is its own.
const privateXvfb = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'support', 'private-xvfb');

export const REGIONS = {
  diagram: [-464, 24, 465, 225],    // the block diagram with its picture buttons and controls
  oscilloscope: [8, 8, 273, 193],
  readouts: [8, 270, 273, 44],      // the output level and voltage with their units
  signals: [-430, 145, 82, 72],     // the generator's three signal buttons
};
// The content's left edge lies this far left of the frame's corner; the rows are counted from
// the frame's top edge. Clicks are given in these content coordinates.
const CONTENT_LEFT = 472;

// The site's description that make_site.py put into index.html: the program's files by their
// hashed names, the pictures' names on the server, the sizes.
export function siteInfo(site) {
  return JSON.parse(fs.readFileSync(path.join(site, 'index.html'), 'utf8')
    .match(/<script type="application\/json" id="vetrel-site">(.*?)<\/script>/s)[1]);
}

export function loadPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

function pixel(img, x, y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) {
    return -1;
  }
  const i = (y * img.width + x) * 4;
  return (img.data[i] << 16) | (img.data[i + 1] << 8) | img.data[i + 2];
}

// The frame's top-left corner: the first row with a run of 250 black pixels.
export function frameCorner(img) {
  for (let y = 0; y < img.height; ++y) {
    let runLength = 0;
    for (let x = 0; x < img.width; ++x) {
      runLength = pixel(img, x, y) === 0 ? runLength + 1 : 0;
      if (runLength === 250) {
        return {x: x - 249, y};
      }
    }
  }
  return null;
}

// Where content coordinates (x, y) lie in a picture whose frame corner is `corner`.
export function at(corner, x, y) {
  return {x: corner.x - CONTENT_LEFT + x, y: corner.y + y};
}

// The number of pixels of region `name` that differ between the two pictures (by more than
// `tolerance` in a colour channel, 0 to 255); where any do, a picture of the region with them in
// red is written to `diffFile`. Pictures of a screen of `scale` device pixels per CSS pixel have
// the region at that scale.
export function differingPixels(expected, actual, name, diffFile, {scale = 1, tolerance = 0} = {}) {
  const ce = frameCorner(expected);
  const ca = frameCorner(actual);
  if (ce === null || ca === null) {
    throw new Error('the instrument frame is not in the picture');
  }
  const [rx, ry, w, h] = REGIONS[name].map((v) => Math.round(v * scale));
  const out = new PNG({width: w, height: h});
  const near = (e, a) => [16, 8, 0].every((shift) =>
    Math.abs(((e >> shift) & 255) - ((a >> shift) & 255)) <= tolerance);
  let bad = 0;
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const e = pixel(expected, ce.x + rx + x, ce.y + ry + y);
      const a = pixel(actual, ca.x + rx + x, ca.y + ry + y);
      const same = e === a || (e >= 0 && a >= 0 && near(e, a));
      const shown = same ? e : 0xff0000;
      bad += !same;
      const i = (y * w + x) * 4;
      out.data[i] = (shown >> 16) & 255;
      out.data[i + 1] = (shown >> 8) & 255;
      out.data[i + 2] = shown & 255;
      out.data[i + 3] = 255;
    }
  }
  if (bad > 0 && diffFile) {
    fs.writeFileSync(diffFile, PNG.sync.write(out));
  }
  return bad;
}

// Whether region `name` is the same in both pictures of the same window (the frame's corner
// found in each).
export function sameRegion(a, b, name) {
  return differingPixels(a, b, name, null) === 0;
}

// Whether the clip `small` (a picture of `rect` of the page) shows what the whole-page picture
// `page` shows there.
export function samePixels(small, page, rect) {
  for (let y = 0; y < rect.height; ++y) {
    for (let x = 0; x < rect.width; ++x) {
      if (pixel(small, x, y) !== pixel(page, rect.x + x, rect.y + y)) {
        return false;
      }
    }
  }
  return true;
}

export async function waitFor(condition, what, tries = 200) {
  for (let i = 0; i < tries; ++i) {
    const value = await condition();
    if (value) {
      return value;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Screenshots taken until two in a row are equal: the refresh ticks every 200 ms, so a settled
// picture is one that the next tick drew alike.
export async function settled(shoot, file) {
  let previous = await shoot();
  for (let i = 0; i < 100; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    const next = await shoot();
    if (Buffer.compare(previous, next) === 0) {
      fs.writeFileSync(file, next);
      return loadPng(file);
    }
    previous = next;
  }
  throw new Error(`${file}: the window never settled`);
}

// The Linux build's bench on a private X server (no window manager), started in `folder` where it
// finds its pictures, in the language `lang`, with the variables `env` besides
// (QT_SCALE_FACTOR for a scaled screen).
export class LinuxBench {
  static async start(program, folder, lang, outDir, env = {}) {
    const bench = new LinuxBench();
    bench.outDir = outDir;
    const displayPipe = [];
    bench.xvfb = spawn(privateXvfb, ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
                       {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    bench.xvfb.stdio[3].on('data', (d) => displayPipe.push(String(d)));
    const display = await waitFor(() => displayPipe.join('').trim().match(/^\d+$/) && displayPipe.join('').trim(),
                                  'Xvfb');
    bench.env = {...process.env, DISPLAY: `:${display}`, LANG: lang, LC_ALL: '', LC_NUMERIC: '',
                 LANGUAGE: '', QT_QPA_PLATFORM: 'xcb', ...env};
    bench.program = spawn(program, [], {cwd: folder, env: bench.env, stdio: 'ignore'});
    return bench;
  }

  async xdotool(...args) {
    return (await run('xdotool', args, {env: this.env})).stdout.trim();
  }

  // The id of the visible window titled exactly `title` (xdotool's name search does not match
  // titles with letters outside ASCII reliably, so every candidate's name is compared).
  async window(title) {
    return waitFor(async () => {
      let ids = [];
      try {
        ids = (await this.xdotool('search', '--onlyvisible', '--name', '.')).split('\n');
      } catch {
        return null;
      }
      for (const id of ids.filter(Boolean)) {
        try {
          if (await this.xdotool('getwindowname', id) === title) {
            return id;
          }
        } catch {
          // gone meanwhile
        }
      }
      return null;
    }, `the Linux window "${title}"`);
  }

  async shot(id, name) {
    const file = path.join(this.outDir, name);
    return settled(async () => {
      await run('import', ['-window', id, file], {env: this.env});
      return fs.readFileSync(file);
    }, file);
  }

  async click(id, corner, x, y) {
    const p = at(corner, x, y);
    await this.xdotool('mousemove', '--window', id, String(p.x), String(p.y), 'click', '1');
  }

  // The whole screen, menus that pop up included.
  async screen() {
    return (await run('import', ['-window', 'root', 'png:-'],
                      {env: this.env, encoding: 'buffer', maxBuffer: 64 << 20})).stdout;
  }

  async rightClick(id, corner, x, y) {
    const p = at(corner, x, y);
    await this.xdotool('mousemove', '--window', id, String(p.x), String(p.y), 'click', '3');
  }

  // Keys as typed on the keyboard, to whichever window has the focus (a menu that popped up).
  async keys(...names) {
    for (const name of names) {
      await this.xdotool('key', name);
    }
  }

  async type(id, corner, x, y, text) {
    await this.click(id, corner, x, y);
    await this.xdotool('key', '--window', id, 'ctrl+a');
    await this.xdotool('type', '--window', id, '--', text);
    await this.xdotool('key', '--window', id, 'Tab');
  }

  // Presses Enter in the box titled `title` until it is gone (the box may be remade while it
  // first appears, so a key sent to its first window can miss).
  async dismiss(title) {
    await waitFor(async () => {
      const id = await this.window(title).catch(() => null);
      if (id === null) {
        return true;
      }
      await this.xdotool('key', '--window', id, 'Return').catch(() => null);
      await new Promise((resolve) => setTimeout(resolve, 100));
      return this.xdotool('getwindowname', id).then(() => false, () => true);
    }, `the box "${title}" to close`, 50);
  }

  stop() {
    this.program?.kill();
    this.xvfb?.kill();
  }
}
