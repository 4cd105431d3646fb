# Thin wrapper over CMake that first installs what a fresh Debian machine lacks.
#   make run     build the program and start it
#   make test    build everything and run all tests (also under AddressSanitizer and UBSan)

BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

DEBIAN_PACKAGES := cmake make g++ clang pkg-config python3 libgtest-dev libgmock-dev libbenchmark-dev \
	qt6-base-dev qt6-base-dev-tools libgl-dev fortunes-zh fonts-arphic-gbsn00lp \
	mdbtools xvfb xauth xdotool imagemagick sqlite3
# Node.js may come from elsewhere than Debian (with its own npm); Debian's is taken only when none is there.
NODE_PACKAGES := $(if $(shell command -v node && command -v npm),,nodejs npm)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
ORACLE_MODULES := tests/oracle/node/node_modules/mdb-reader/package.json

.PHONY: all deps build run test test-asan bench fuzz screenshot clean

all: build

deps:
	@missing=$$(for p in $(DEBIAN_PACKAGES) $(NODE_PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(ORACLE_MODULES):
	cd tests/oracle/node && npm install --no-audit --no-fund --loglevel=error

build: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/app/orvanta

test: build $(ORACLE_MODULES) test-asan
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The store, its tools and the saved fuzz inputs under AddressSanitizer and UBSan.
test-asan: deps $(ORACLE_MODULES)
	cmake -S . -B $(ASAN_BUILD) -DORVANTA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS)

BENCH_PACKAGES := opencc libsqlite3-dev time

bench: deps
	@missing=$$(for p in $(BENCH_PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
	cmake -S . -B $(BUILD) -DORVANTA_BENCH=ON
	cmake --build $(BUILD) -j$(JOBS)
	bench/run

fuzz: deps
	scripts/fuzz 600

screenshot: build
	scripts/screenshot screenshot.png $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
