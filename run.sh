#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and starts the bench. Installs the Debian packages it lacks first (make included), so a
# fresh Debian 12 machine needs nothing else. Extra arguments are passed to make (BUILD_DIR=...).
set -euo pipefail
cd "$(dirname "$0")"
# Said at once, before anything is installed or built, when no window can be shown.
tools/need-display
tools/install-deps run
exec make run "$@"
