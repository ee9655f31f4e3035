// SPDX-License-Identifier: GPL-3.0-or-later
// The static Qt builds' cache (tools/web/build-qt, tools/windows/build-qt): a complete cache is
// used as it is by a user who cannot write to it, and a cache that would need writing tells
// that user what to do instead of failing on its lock.
//
//   node --test tests/web/static-qt.test.mjs
//
// As root the scripts run as the user nobody (root may write anywhere), from a copy of tools/ in
// a folder every user can read, so that the clone's own folder need not be open to others.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const asRoot = process.getuid() === 0;
let dir;
let tools;

const have = (program) => spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;
const editions = [
  ['web', have('emcc') && have('dpkg-query')],
  ['windows', have('x86_64-w64-mingw32-g++-posix') && have('dpkg-query')],
];

// Runs build-qt of `edition` with the cache at `cache`, as an ordinary user.
function buildQt(edition, cache, ...args) {
  const script = path.join(tools, edition, 'build-qt');
  const env = {PATH: process.env.PATH, VETREL_QT_CACHE: cache, HOME: dir, JOBS: '1'};
  const command = asRoot ? ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups',
                            script, ...args]
                         : [script, ...args];
  return spawnSync(command[0], command.slice(1), {env, encoding: 'utf8'});
}

before(() => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vetrel-qt-cache-'));
  fs.chmodSync(dir, 0o755);
  tools = path.join(dir, 'tools');
  execFileSync('cp', ['-r', path.join(root, 'tools'), tools]);
  execFileSync('chmod', ['-R', 'a+rX', tools]);
});

after(() => {
  execFileSync('chmod', ['-R', 'u+w', dir]);
  fs.rmSync(dir, {recursive: true, force: true});
});

for (const [edition, available] of editions) {
  test(`${edition}: a complete cache that the user cannot write is used as it is`,
       {skip: !available && `the ${edition} toolchain is not installed`}, () => {
    const cache = path.join(dir, `complete-${edition}`);
    fs.mkdirSync(cache);
    const prefix = buildQt(edition, cache, '--print-prefix').stdout.trim();
    assert.ok(prefix.startsWith(cache + '/qt-'), prefix);
    // What a finished build leaves: the mark, Qt's Russian texts and (web) the stand-in SDK.
    fs.mkdirSync(path.join(prefix, 'translations'), {recursive: true});
    fs.writeFileSync(path.join(prefix, 'translations', 'qtbase_ru.qm'), '');
    fs.mkdirSync(path.join(prefix, 'emsdk'));
    fs.writeFileSync(path.join(prefix, 'emsdk', '.emscripten'), '');
    fs.writeFileSync(path.join(prefix, '.complete'), '');
    execFileSync('chmod', ['-R', 'a-w', cache]);
    if (!asRoot) {
      assert.throws(() => fs.writeFileSync(path.join(cache, 'probe'), ''), 'the cache is writable');
    }
    const r = buildQt(edition, cache);
    assert.equal(r.status, 0, r.stderr);
    assert.equal(r.stdout.trim().split('\n').at(-1), prefix);
    assert.deepEqual(fs.readdirSync(cache), [path.basename(prefix)], 'a lock file was made');
  });

  test(`${edition}: a cache that needs building and cannot be written says what to do`,
       {skip: !available && `the ${edition} toolchain is not installed`}, () => {
    const cache = path.join(dir, `empty-${edition}`);
    fs.mkdirSync(cache, {mode: 0o555});
    fs.chmodSync(cache, 0o555);
    const r = buildQt(edition, cache);
    assert.equal(r.status, 1, r.stdout + r.stderr);
    assert.match(r.stderr, /is not built yet, and \S+ cannot write to /);
    assert.match(r.stderr, /VETREL_QT_CACHE=/);
    assert.deepEqual(fs.readdirSync(cache), []);
  });
}
