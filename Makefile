# SPDX-License-Identifier: GPL-3.0-or-later
# Two entry points: `make run` builds and starts the bench, `make test` builds and runs every test.
# Both first install the Debian packages they need (tools/packages/run.txt; test.txt as well for
# the tests and benchmarks).

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
PREFIX ?= /usr/local
DEPS ?= run
# The Debian package is built in a folder of its own, with Debian's flags and without the tests.
DEB_BUILD_DIR ?= build-deb
# make install builds in a folder of its own too, the programs only, so that installing never
# touches the build folder of ./run.sh and ./test.sh; it keeps the list of what was installed.
INSTALL_BUILD_DIR ?= build-install
INSTALLED_LIST = $(INSTALL_BUILD_DIR)/installed-files.txt
INSTALLED_FOLDERS = $(INSTALL_BUILD_DIR)/installed-folders.txt
# The sanitizer build of CI (.ci/run).
ASAN_BUILD_DIR ?= build-asan

.PHONY: all deps display configure build run test bench install uninstall deb windows web web-dist serve-web clean

# Qt keeps its sockets in the session's private runtime folder; a session without one (a text
# console, su, ssh) gets one in the build folder, readable by its owner only.
with_runtime_dir = if [ -z "$$XDG_RUNTIME_DIR" ]; then \
    XDG_RUNTIME_DIR="$(abspath $(BUILD_DIR))/xdg-runtime"; export XDG_RUNTIME_DIR; \
    mkdir -p "$$XDG_RUNTIME_DIR" && chmod 0700 "$$XDG_RUNTIME_DIR"; fi

all: build

deps:
	@tools/install-deps $(DEPS)

# The tests and benchmarks need the test tools as well; the variables reach the prerequisites.
test bench: DEPS = run test
test: CONFIGURE_ARGS = -DVETREL_TESTS=ON -DVETREL_BENCHMARKS=ON
bench: CONFIGURE_ARGS = -DVETREL_BENCHMARKS=ON

# A folder configured before keeps its generator (CMake refuses another one there).
GENERATOR = $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-G Ninja)
# What the configuration must hold beyond the defaults: the tests and benchmarks are asked for by
# name, so that a folder configured before their frameworks were installed (./run.sh on a fresh
# machine) is not kept without them, and a missing framework stops the configuration.
CONFIGURE_ARGS =

configure: deps
	cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVETREL_SANITIZE=$(SANITIZE) \
	    $(CONFIGURE_ARGS) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program reads its button pictures by bare name from the working directory, so it runs in
# pictures/. Ctrl+C is the usual way to stop the bench from a terminal, so the program ended by
# it is no failure.
run: display configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vetrel
	@$(with_runtime_dir); \
	cd pictures && trap : INT && { "$(abspath $(BUILD_DIR))/panel/vetrel" || [ $$? -eq 130 ]; }

# A session without a display is told so in plain words before anything is built.
display:
	@tools/need-display

# A run that finds no test fails: a build folder without its tests is no passed suite.
test: build
	@$(with_runtime_dir); set -x; \
	ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j $(JOBS)

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# The programs, pictures, launcher, desktop entry, icons, manual pages and metainfo below PREFIX
# (DESTDIR is honoured), built without tests or benchmarks. Under sudo the build runs as the
# owner of the clone and only the copying as root (tools/as-source-owner). A PREFIX this user
# may not write is said before anything is built. Every file installed, and every folder the
# install made, is added to $(INSTALLED_LIST) and $(INSTALLED_FOLDERS), which make uninstall
# reads (tools/install-recorded).
install: deps
	@tools/install-prefix-check "$(DESTDIR)$(PREFIX)"
	tools/as-source-owner cmake -S . -B $(INSTALL_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DVETREL_TESTS=OFF -DVETREL_BENCHMARKS=OFF -DVETREL_SANITIZE=OFF $(CMAKE_ARGS)
	tools/as-source-owner cmake --build $(INSTALL_BUILD_DIR) -j $(JOBS)
	@tools/install-recorded $(INSTALL_BUILD_DIR) "$(PREFIX)" "$(INSTALLED_LIST)" "$(INSTALLED_FOLDERS)"

# Removes what make install installed, by its lists, wherever it went.
uninstall:
	@tools/uninstall-manifest "$(INSTALLED_LIST)" "$(INSTALLED_FOLDERS)"

# The Debian package $(DEB_BUILD_DIR)/vetrel_VERSION_ARCH.deb, installing below /usr. Built as
# Debian builds its packages: dpkg-buildflags' compiler and linker flags with all hardening on
# (fortified functions, stack protector, read-only relocations bound at start-up), no build
# type's own flags on top; the programs are stripped when packaged, as dh_strip does.
deb: DEPS = run deb
deb: deps
	@set -e; \
	eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"; \
	set -x; \
	cmake -S . -B $(DEB_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=None \
	    -DVETREL_TESTS=OFF -DVETREL_BENCHMARKS=OFF -DVETREL_SANITIZE=OFF \
	    -DCMAKE_CXX_FLAGS="$$CPPFLAGS $$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$$LDFLAGS" \
	    -DCMAKE_STRIP="$(CURDIR)/packaging/debian_strip" \
	    $(CMAKE_ARGS)
	cmake --build $(DEB_BUILD_DIR) -j $(JOBS)
	cd $(DEB_BUILD_DIR) && cpack -G DEB

# The Windows edition, cross-built with MinGW-w64: build-windows/vetrel-VERSION-windows-x86_64.zip
# and build-windows/vetrel-VERSION-setup.exe. The static Qt it needs is built from Debian's Qt
# source the first time (about 8 minutes on 12 cores, 23 on 2) and kept in /var/cache/vetrel.
WINDOWS_BUILD_DIR ?= build-windows
windows:
	@tools/install-deps run windows
	JOBS=$(JOBS) tools/windows/build-qt
	cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=tools/windows/vetrel-windows.cmake \
		-DVETREL_WINDOWS_QT=$$(tools/windows/build-qt --print-prefix) $(CMAKE_ARGS)
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target windows-package

# The browser edition: build-web/site/, a folder that any static web server can publish (the
# page, the program, the button pictures, each with .gz and .br twins). The static Qt for
# WebAssembly it needs is built from Debian's Qt source the first time (about 8 minutes on 6
# cores) and kept in /var/cache/vetrel. emscripten's optimizer runs under node and needs
# Debian's node modules. `make serve-web` serves the folder on http://127.0.0.1:8080/ (this
# computer only); `make web-dist` packs it as build-web/vetrel-web-VERSION.zip for a web server
# (docs/hosting.md).
WEB_BUILD_DIR ?= build-web
WEB_PORT ?= 8080
web:
	@tools/install-deps run web
	JOBS=$(JOBS) tools/web/build-qt
	NODE_PATH=/usr/share/nodejs cmake -S . -B $(WEB_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
		-DCMAKE_TOOLCHAIN_FILE=tools/web/vetrel-web.cmake \
		-DVETREL_WEB_QT=$$(tools/web/build-qt --print-prefix) $(CMAKE_ARGS)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD_DIR) -j $(JOBS) --target web-site

web-dist: web
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD_DIR) -j $(JOBS) --target web-dist

serve-web: web
	node tools/web/serve.mjs $(WEB_BUILD_DIR)/site --port $(WEB_PORT)

# The install folder stays while it lists installed files: make uninstall needs the list.
clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR) $(DEB_BUILD_DIR) $(WEB_BUILD_DIR) $(ASAN_BUILD_DIR)
	@if [ -s "$(INSTALLED_LIST)" ]; then \
	    echo "Kept $(INSTALL_BUILD_DIR)/: it lists what make install installed (make uninstall)."; \
	else rm -rf $(INSTALL_BUILD_DIR); fi
