#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the whole test suite. Installs the Debian packages it lacks first (make
# included). Extra arguments are passed to make (BUILD_DIR=..., SANITIZE=ON, ...).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps run test
exec make test "$@"
