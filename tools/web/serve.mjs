#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// A static web server for the browser edition's site folder, on the loopback address only:
//
//   node tools/web/serve.mjs SITE [--port N] [--hide NAME]...
//
// Sends NAME.br or NAME.gz in place of NAME where the folder has one and the browser accepts
// that encoding, as a published server would. --port 0 (the default 8080 otherwise) picks a free
// port; the address is printed as the first line, "http://127.0.0.1:PORT/". --hide answers 404
// for the named files (paths below SITE, e.g. pictures/sinus_light.bmp), for tests of a site
// with a file missing. Only files below SITE are served, never through a link out of it.
//
// Caching as a published server should do it: a file whose name carries its content's hash
// (vetrel.0123456789ab.wasm) may be kept by the browser for good; any other (index.html, which
// names them) is asked for again at every visit, and answered 304 Not Modified while it is the
// same (its ETag, or its Last-Modified date).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.bmp': 'image/bmp',
};

// A name with the 12 hexadecimal digits make_site.py puts before the extension.
const HASHED = /\.[0-9a-f]{12}\.[a-z0-9]+$/;

// Whether the browser's copy is the current one: If-None-Match, where sent, decides alone.
function notModified(request, etag, mtimeMs) {
  const tags = request.headers['if-none-match'];
  if (tags !== undefined) {
    return tags.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*');
  }
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(mtimeMs / 1000) * 1000 <= since;
}

export function serve(site, {port = 8080, hide = []} = {}) {
  const root = fs.realpathSync(site);
  const hidden = new Set(hide.map((h) => path.normalize(h)));
  const server = http.createServer((request, response) => {
    const fail = (code) => {
      response.writeHead(code, {'Content-Type': 'text/plain; charset=utf-8'});
      response.end(code === 404 ? 'Not found\n' : 'Bad request\n');
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      return fail(400);
    }
    let relative;
    try {
      relative = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      return fail(400);
    }
    if (relative.includes('\0')) {
      return fail(400);
    }
    if (relative.endsWith('/')) {
      relative += 'index.html';
    }
    relative = path.normalize(relative).replace(/^[/\\]+/, '');
    if (hidden.has(relative)) {
      return fail(404);
    }
    const file = path.join(root, relative);
    let real;
    try {
      real = fs.realpathSync(file);
    } catch {
      return fail(404);
    }
    if (real !== root && !real.startsWith(root + path.sep)) {
      return fail(404);
    }
    const type = types[path.extname(real)];
    if (!type || !fs.statSync(real).isFile()) {
      return fail(404);
    }
    const accepts = String(request.headers['accept-encoding'] || '');
    let sent = real;
    const headers = {
      'Content-Type': type,
      'Cache-Control': HASHED.test(path.basename(real)) ? 'public, max-age=31536000, immutable'
                                                        : 'no-cache',
      'Vary': 'Accept-Encoding',
    };
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (new RegExp(`(^|[ ,])${encoding}($|[ ,;])`).test(accepts) && fs.existsSync(real + suffix)) {
        sent = real + suffix;
        headers['Content-Encoding'] = encoding;
        break;
      }
    }
    const stat = fs.statSync(sent);
    // The file as sent (each twin its own tag), as it is now.
    headers['ETag'] = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}-` +
                      `${headers['Content-Encoding'] || 'identity'}"`;
    headers['Last-Modified'] = new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString();
    if (notModified(request, headers['ETag'], stat.mtimeMs)) {
      response.writeHead(304, headers);
      return response.end();
    }
    headers['Content-Length'] = stat.size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      return response.end();
    }
    fs.createReadStream(sent).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] && import.meta.url === pathToFileURL(fs.realpathSync(process.argv[1])).href) {
  const args = process.argv.slice(2);
  let site = null;
  let port = 8080;
  const hide = [];
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') {
      port = Number(args[++i]);
    } else if (args[i] === '--hide') {
      hide.push(args[++i]);
    } else {
      site = args[i];
    }
  }
  if (!site || !Number.isInteger(port)) {
    console.error('usage: serve.mjs SITE [--port N] [--hide NAME]...');
    process.exit(2);
  }
  const server = await serve(site, {port, hide});
  console.log(`http://127.0.0.1:${server.address().port}/`);
}
