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

.PHONY: all deps configure build run test bench install deb clean

all: build

deps:
	@tools/install-deps $(DEPS)

# The tests and benchmarks need the test tools as well; the variable reaches the prerequisites.
test bench: DEPS = run test

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVETREL_SANITIZE=$(SANITIZE) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program reads its button pictures by bare name from the working directory.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vetrel
	cd pictures && ../$(BUILD_DIR)/panel/vetrel

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# The program, its pictures, desktop entry, icons and metainfo below PREFIX (DESTDIR is honoured).
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vetrel
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package $(BUILD_DIR)/vetrel_VERSION_ARCH.deb, installing below /usr.
deb: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vetrel
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
