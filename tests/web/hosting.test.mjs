// SPDX-License-Identifier: GPL-3.0-or-later
// The hosting page's recipes (docs/hosting.md) against Debian's own nginx and Apache, each run
// as a private server on 127.0.0.1 with the recipe taken from the page as it is written: the
// pre-compressed twin the browser accepts with the file's own type, the caching headers, 304
// for an unchanged page, and the bench running in headless Chromium from that server.
//
//   node --test tests/web/hosting.test.mjs     SITE=build-web/site
//
// A server that is not installed (tools/packages/web-hosting.txt) is skipped with a note.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

import {siteInfo, waitFor} from './screens.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.SITE || path.join(root, 'build-web/site'));
const asRoot = process.getuid() === 0;
const recipes = fs.readFileSync(path.join(root, 'docs/hosting.md'), 'utf8');

// The fenced block of `language` on the hosting page.
function recipe(language) {
  const block = recipes.match(new RegExp('```' + language + '\\n([\\s\\S]*?)```'));
  assert.ok(block, `no ${language} block in docs/hosting.md`);
  return block[1];
}

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

function get(port, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({host: '127.0.0.1', port, path: target, headers}, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(chunks)}));
    });
    request.on('error', reject);
    request.end();
  });
}

let dir;
let docroot;
before(() => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site in ${site} (make web)`);
  // A copy the servers' own users can read (as root, nginx's and Apache's workers are nobody).
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vetrel-hosting-'));
  fs.chmodSync(dir, 0o755);
  docroot = path.join(dir, 'vetrel');
  fs.cpSync(site, docroot, {recursive: true});
  spawnSync('chmod', ['-R', 'a+rX', docroot]);
});
after(() => fs.rmSync(dir, {recursive: true, force: true}));

const servers = {
  nginx: {
    program: '/usr/sbin/nginx',
    async start(work, port) {
      const modules = '/usr/lib/nginx/modules/ngx_http_brotli_static_module.so';
      const server = recipe('nginx').replace('listen 80;', `listen 127.0.0.1:${port};`)
        .replaceAll('/srv/vetrel', docroot);
      fs.writeFileSync(path.join(work, 'nginx.conf'), `
load_module ${modules};
${asRoot ? 'user nobody nogroup;' : ''}
worker_processes 1;
pid ${work}/nginx.pid;
error_log ${work}/error.log;
events {}
http {
  include /etc/nginx/mime.types;
  access_log off;
  client_body_temp_path ${work}/body;
  proxy_temp_path ${work}/proxy;
  fastcgi_temp_path ${work}/fastcgi;
  uwsgi_temp_path ${work}/uwsgi;
  scgi_temp_path ${work}/scgi;
  ${server}
}`);
      return spawn(this.program, ['-p', work, '-c', path.join(work, 'nginx.conf'), '-g', 'daemon off;'],
                   {stdio: ['ignore', 'ignore', 'pipe']});
    },
  },
  apache: {
    program: '/usr/sbin/apache2',
    async start(work, port) {
      const modules = '/usr/lib/apache2/modules';
      const load = ['mpm_event', 'authz_core', 'mime', 'dir', 'rewrite', 'headers']
        .map((m) => `LoadModule ${m}_module ${modules}/mod_${m}.so`).join('\n');
      fs.writeFileSync(path.join(work, 'apache2.conf'), `
ServerRoot ${work}
ServerName 127.0.0.1
Listen 127.0.0.1:${port}
PidFile ${work}/apache2.pid
ErrorLog ${work}/error.log
Mutex file:${work} default
${load}
${asRoot ? 'User nobody\nGroup nogroup' : ''}
TypesConfig /etc/mime.types
DocumentRoot ${docroot}
${recipe('apache').replaceAll('/srv/vetrel', docroot)}`);
      return spawn(this.program, ['-f', path.join(work, 'apache2.conf'), '-DFOREGROUND'],
                   {stdio: ['ignore', 'ignore', 'pipe'],
                    env: {...process.env, APACHE_RUN_DIR: work, APACHE_LOCK_DIR: work}});
    },
  },
};

for (const [name, server] of Object.entries(servers)) {
  describe(`${name} with the hosting page's settings`,
           {skip: !fs.existsSync(server.program) && `${server.program} is not installed`}, () => {
    let child;
    let port;
    let stderr = '';
    before(async () => {
      const work = fs.mkdtempSync(path.join(dir, `${name}-`));
      fs.chmodSync(work, 0o755);
      port = await freePort();
      child = await server.start(work, port);
      child.stderr.on('data', (d) => {
        stderr += d;
      });
      await waitFor(async () => (await get(port, '/').catch(() => null))?.status === 200,
                    `${name} to answer`).catch((e) => {
        const log = path.join(work, 'error.log');
        throw new Error(`${e.message}: ${stderr} ${fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : ''}`);
      });
    });
    after(() => child?.kill());

    test('the twin the browser accepts, with the file\'s own type and caching', async () => {
      const info = siteInfo(docroot);
      const wasm = '/' + info.wasm;
      for (const [accept, encoding, suffix] of [['gzip, deflate, br', 'br', '.br'],
                                                ['gzip, deflate', 'gzip', '.gz'],
                                                ['identity', undefined, '']]) {
        const r = await get(port, wasm, {'accept-encoding': accept});
        assert.equal(r.status, 200, accept);
        assert.equal(r.headers['content-type'], 'application/wasm', accept);
        assert.equal(r.headers['content-encoding'], encoding, accept);
        assert.equal(r.body.length, fs.statSync(path.join(docroot, info.wasm + suffix)).size, accept);
        assert.match(r.headers.vary || '', /Accept-Encoding/i, accept);
        assert.match(r.headers['cache-control'] || '', /max-age=31536000.*immutable/, accept);
      }
      const script = await get(port, '/' + info.program, {'accept-encoding': 'br'});
      assert.match(script.headers['content-type'], /^(text|application)\/javascript/);
      assert.equal(script.headers['content-encoding'], 'br');
      const picture = await get(port, '/' + info.pictures['sinus_light.bmp'], {'accept-encoding': 'gzip'});
      assert.match(picture.headers['content-type'], /^image\/(x-ms-)?bmp$/);  // nginx's own name
    });

    test('index.html is asked for again and answered 304 while unchanged', async () => {
      const first = await get(port, '/', {'accept-encoding': 'gzip'});
      assert.match(first.headers['content-type'], /^text\/html/);
      assert.equal(first.headers['cache-control'], 'no-cache');
      assert.ok(first.headers.etag, JSON.stringify(first.headers));
      const again = await get(port, '/', {'accept-encoding': 'gzip', 'if-none-match': first.headers.etag});
      assert.equal(again.status, 304);
    });

    test('the bench runs in Chromium from it', async () => {
      const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--lang=ru'];
      if (asRoot) {
        args.push('--no-sandbox');
      }
      const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                              headless: true, args});
      try {
        const page = await browser.newPage();
        await page.goto(`http://127.0.0.1:${port}/`);
        await page.waitForFunction(() => document.body.dataset.state !== 'loading', {timeout: 60000});
        assert.equal(await page.evaluate(() => document.body.dataset.state), 'running',
                     await page.evaluate(() => document.getElementById('message').textContent));
      } finally {
        await browser.close();
      }
    });
  });
}
