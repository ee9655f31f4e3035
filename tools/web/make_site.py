#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the browser edition's site folder, which any static web server can publish:

  make_site.py --out SITE --brotli BROTLI --program vetrel.js --program vetrel.wasm
               --pictures P.bmp ... --page index.html ... --version VERSION

The program and the page at the top, the button pictures in pictures/. index.html gets the
site's description (the program's unpacked size for the loading bar, the pictures' names).
Every text and program file gets a gzip and a brotli twin beside it (NAME.gz, NAME.br), for
servers that send a pre-compressed file to a browser that accepts it; the pictures too, as
they compress well. The folder is made beside SITE and put in its place whole.
"""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys

COMPRESSED = ('.html', '.js', '.css', '.wasm', '.bmp', '.json')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--brotli', required=True)
    parser.add_argument('--program', action='append', required=True)
    parser.add_argument('--pictures', nargs='+', required=True)
    parser.add_argument('--page', nargs='+', required=True)
    parser.add_argument('--version', required=True)
    args = parser.parse_args()

    out = os.path.abspath(args.out)
    work = out + '.new'
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, 'pictures'))

    wasm_size = 0
    for path in args.program:
        shutil.copyfile(path, os.path.join(work, os.path.basename(path)))
        if path.endswith('.wasm'):
            wasm_size = os.path.getsize(path)
    if wasm_size == 0:
        sys.exit('make_site.py: no .wasm program given')
    names = []
    for path in args.pictures:
        name = os.path.basename(path)
        names.append(name)
        shutil.copyfile(path, os.path.join(work, 'pictures', name))
    site = {'version': args.version, 'wasmSize': wasm_size, 'pictures': names}
    for path in args.page:
        target = os.path.join(work, os.path.basename(path))
        if path.endswith('.html'):
            with open(path, encoding='utf-8') as f:
                text = f.read()
            # Inside a script element: "</" must not appear in the JSON.
            text = text.replace('@SITE@', json.dumps(site).replace('</', '<\\/'))
            with open(target, 'w', encoding='utf-8') as f:
                f.write(text)
        else:
            shutil.copyfile(path, target)

    for folder, _, files in os.walk(work):
        for name in files:
            if not name.endswith(COMPRESSED):
                continue
            path = os.path.join(folder, name)
            with open(path, 'rb') as f:
                data = f.read()
            # mtime 0: the same input gives the same .gz.
            with open(path + '.gz', 'wb') as f:
                f.write(gzip.compress(data, compresslevel=9, mtime=0))
            subprocess.run([args.brotli, '--best', '--force', '--output=' + path + '.br', path],
                           check=True)

    old = out + '.old'
    shutil.rmtree(old, ignore_errors=True)
    if os.path.exists(out):
        os.rename(out, old)
    os.rename(work, out)
    shutil.rmtree(old, ignore_errors=True)


if __name__ == '__main__':
    main()
