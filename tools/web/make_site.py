#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the browser edition's site folder, which any static web server can publish:

  make_site.py --out SITE --brotli BROTLI --zopfli ZOPFLI --program vetrel.js --program vetrel.wasm
               --pictures P.bmp ... --page index.html ... --version VERSION

The program and the page at the top, the button pictures in pictures/. Every file but
index.html carries the start of its content's SHA-256 in its name (vetrel.0123456789ab.wasm),
so a server may let browsers keep it for good: a site published anew has new names for what
changed, and only index.html, which names them, must be asked for again at every visit. The
page's own files and the icon are named in index.html (as @FILE:NAME@ there), which also gets
the site's description (the program's files, its unpacked and packed sizes for the loading
bar, each picture's name in the program's folder and on the server). Every text and program
file gets a gzip and a brotli twin beside it (NAME.gz, NAME.br), for servers that send a
pre-compressed file to a browser that accepts it; the pictures too, as they compress well. The
folder is made beside SITE and put in its place whole.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

COMPRESSED = ('.html', '.js', '.css', '.wasm', '.bmp', '.json')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--brotli', required=True)
    parser.add_argument('--zopfli', required=True)
    parser.add_argument('--program', action='append', required=True)
    parser.add_argument('--pictures', nargs='+', required=True)
    parser.add_argument('--page', nargs='+', required=True)
    parser.add_argument('--version', required=True)
    args = parser.parse_args()

    def compress(path):
        # The gzip twin by zopfli: 4 % smaller than gzip -9 makes it (160 KB of the program's
        # 4.4 MB), read by every browser alike; 5 iterations take about 10 s for the program,
        # more gain little. Its header has no time, so the same input gives the same .gz.
        with open(path + '.gz', 'wb') as f:
            subprocess.run([args.zopfli, '--i5', '--gzip', '-c', path], stdout=f, check=True)
        subprocess.run([args.brotli, '--best', '--force', '--output=' + path + '.br', path],
                       check=True)

    out = os.path.abspath(args.out)
    work = out + '.new'
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, 'pictures'))

    def hashed(path, folder=''):
        """Copies `path` into the site under its hashed name; returns that name from the top."""
        with open(path, 'rb') as f:
            digest = hashlib.sha256(f.read()).hexdigest()[:12]
        stem, ext = os.path.splitext(os.path.basename(path))
        name = os.path.join(folder, f'{stem}.{digest}{ext}')
        shutil.copyfile(path, os.path.join(work, name))
        return name

    site = {'version': args.version, 'pictures': {}}
    for path in args.program:
        if path.endswith('.wasm'):
            site['wasm'] = hashed(path)
            site['wasmSize'] = os.path.getsize(path)
        else:
            site['program'] = hashed(path)
    if 'wasm' not in site or 'program' not in site:
        sys.exit('make_site.py: give the program as vetrel.js and vetrel.wasm')
    for path in args.pictures:
        site['pictures'][os.path.basename(path)] = hashed(path, 'pictures')
    page = {}
    for path in args.page:
        if not path.endswith('.html'):
            page[os.path.basename(path)] = hashed(path)

    for folder, _, files in os.walk(work):
        for name in files:
            if not name.endswith(COMPRESSED):
                continue
            compress(os.path.join(folder, name))

    # The packed sizes, for the loading bar where the server does not announce them.
    wasm = os.path.join(work, site['wasm'])
    site['packed'] = {'br': os.path.getsize(wasm + '.br'), 'gzip': os.path.getsize(wasm + '.gz')}
    for path in args.page:
        if path.endswith('.html'):
            with open(path, encoding='utf-8') as f:
                text = f.read()
            # @FILE:NAME@: the hashed name of the page's file NAME.
            text = re.sub(r'@FILE:([^@]+)@', lambda m: page[m.group(1)], text)
            # Inside a script element: "</" must not appear in the JSON.
            text = text.replace('@SITE@', json.dumps(site).replace('</', '<\\/'))
            target = os.path.join(work, os.path.basename(path))
            with open(target, 'w', encoding='utf-8') as f:
                f.write(text)
            compress(target)

    old = out + '.old'
    shutil.rmtree(old, ignore_errors=True)
    if os.path.exists(out):
        os.rename(out, old)
    os.rename(work, out)
    shutil.rmtree(old, ignore_errors=True)


if __name__ == '__main__':
    main()
