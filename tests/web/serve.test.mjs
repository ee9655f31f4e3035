// SPDX-License-Identifier: GPL-3.0-or-later
// tools/web/serve.mjs, the local server of the site folder: files below the folder only, the
// pre-compressed twin where the browser accepts its encoding, the types a browser needs for the
// program, and files left out on request.
//
//   node --test tests/web/serve.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import zlib from 'node:zlib';

import {serve} from '../../tools/web/serve.mjs';

let dir;
let server;

// A raw request, so that paths reach the server as written ("/../", "%2e%2e").
function get(target, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({host: '127.0.0.1', port: server.address().port, path: target,
                                  method, headers}, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(chunks)}));
    });
    request.on('error', reject);
    request.end();
  });
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vetrel-serve-'));
  const site = path.join(dir, 'site');
  fs.mkdirSync(path.join(site, 'pictures'), {recursive: true});
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html>page');
  fs.writeFileSync(path.join(site, 'vetrel.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  fs.writeFileSync(path.join(site, 'vetrel.wasm.gz'), zlib.gzipSync(Buffer.from([0, 0x61, 0x73, 0x6d])));
  fs.writeFileSync(path.join(site, 'vetrel.wasm.br'), zlib.brotliCompressSync(Buffer.from([0, 0x61, 0x73, 0x6d])));
  fs.writeFileSync(path.join(site, 'pictures', 'sinus_light.bmp'), 'BM');
  fs.writeFileSync(path.join(site, 'pictures', 'otkl_light.bmp'), 'BM');
  fs.writeFileSync(path.join(dir, 'secret.html'), 'outside');
  fs.symlinkSync(path.join(dir, 'secret.html'), path.join(site, 'link.html'));
  server = await serve(site, {port: 0, hide: ['pictures/sinus_light.bmp']});
});

after(() => {
  server?.close();
  fs.rmSync(dir, {recursive: true, force: true});
});

test('the folder\'s index for "/", with the page\'s type', async () => {
  const r = await get('/');
  assert.equal(r.status, 200);
  assert.equal(r.headers['content-type'], 'text/html; charset=utf-8');
  assert.equal(r.body.toString(), '<!doctype html>page');
});

test('the program as application/wasm, its twin in the encoding the browser accepts', async () => {
  const rows = [
    {accept: 'gzip, deflate, br', encoding: 'br', unpack: zlib.brotliDecompressSync},
    {accept: 'gzip', encoding: 'gzip', unpack: zlib.gunzipSync},
    {accept: 'identity', encoding: undefined, unpack: (b) => b},
    {accept: 'brotli-not-really', encoding: undefined, unpack: (b) => b},
  ];
  for (const row of rows) {
    const r = await get('/vetrel.wasm', {'accept-encoding': row.accept});
    assert.equal(r.status, 200, row.accept);
    assert.equal(r.headers['content-type'], 'application/wasm');
    assert.equal(r.headers['content-encoding'], row.encoding, row.accept);
    assert.equal(r.headers.vary, 'Accept-Encoding');
    assert.deepEqual([...row.unpack(r.body)], [0, 0x61, 0x73, 0x6d], row.accept);
    assert.equal(Number(r.headers['content-length']), r.body.length);
  }
});

test('nothing outside the folder, however the path is written', async () => {
  for (const target of ['/../secret.html', '/%2e%2e/secret.html', '/pictures/../../secret.html',
                        '/link.html', '/%2e%2e%2fsecret.html', '/..%5csecret.html']) {
    const r = await get(target);
    assert.ok(r.status === 404 || r.status === 400, `${target}: ${r.status}`);
    assert.ok(!r.body.toString().includes('outside'), target);
  }
});

test('a file left out answers 404, its neighbours are served', async () => {
  assert.equal((await get('/pictures/sinus_light.bmp')).status, 404);
  assert.equal((await get('/pictures/./sinus_light.bmp')).status, 404);
  const r = await get('/pictures/otkl_light.bmp');
  assert.equal(r.status, 200);
  assert.equal(r.headers['content-type'], 'image/bmp');
});

test('only reading: a folder, an unknown type, a bad path or another method are refused',
     async () => {
  assert.equal((await get('/pictures')).status, 404);
  assert.equal((await get('/vetrel.wasm.gz')).status, 404);  // no type for .gz itself
  assert.equal((await get('/%E0%A4%A')).status, 400);
  assert.equal((await get('/index.html', {}, 'POST')).status, 400);
  const head = await get('/index.html', {}, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
});

test('caching: hashed names kept for good, the rest revalidated; 304 while unchanged, 200 after ' +
     'a republish', async () => {
  const site = path.join(dir, 'site');
  fs.writeFileSync(path.join(site, 'vetrel.0123456789ab.js'), 'program');
  const hashed = await get('/vetrel.0123456789ab.js');
  assert.match(hashed.headers['cache-control'], /max-age=31536000.*immutable/);
  const first = await get('/');
  assert.equal(first.headers['cache-control'], 'no-cache');
  assert.ok(first.headers.etag && first.headers['last-modified'], JSON.stringify(first.headers));
  const again = await get('/', {'if-none-match': first.headers.etag});
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  assert.equal((await get('/', {'if-modified-since': first.headers['last-modified']})).status, 304);
  // Each encoding its own tag: a browser's gzip copy is no brotli copy.
  const br = await get('/vetrel.wasm', {'accept-encoding': 'br'});
  const gz = await get('/vetrel.wasm', {'accept-encoding': 'gzip'});
  assert.notEqual(br.headers.etag, gz.headers.etag);
  // Republished: another page under the same name answers in full with a new tag.
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html>page, published anew');
  fs.utimesSync(path.join(site, 'index.html'), new Date(), new Date(Date.now() + 5000));
  const republished = await get('/', {'if-none-match': first.headers.etag});
  assert.equal(republished.status, 200);
  assert.notEqual(republished.headers.etag, first.headers.etag);
  assert.equal(republished.body.toString(), '<!doctype html>page, published anew');
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html>page');
});
