# Thin wrapper over CMake that first installs what a fresh Debian machine lacks.
#   make run     build the program and start it
#   make test    build everything and run all tests (also under AddressSanitizer and UBSan)

BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

# What building and running the program needs (make run installs these alone): the compiler and
# CMake, Qt, the poems the collection is made from, the Song faces, Qt's Chinese texts, and
# xdg-open for the links.
RUN_PACKAGES := cmake make g++ pkg-config qt6-base-dev qt6-base-private-dev qt6-base-dev-tools libgl-dev libxcb1-dev \
	fortunes-zh fonts-arphic-uming fonts-noto-cjk qt6-translations-l10n xdg-utils
# What the tests need beside them (make test installs these as well): GoogleTest and Google
# Benchmark, clang for the fuzzers, the oracles, X servers, window managers and tools to drive
# them, sway and Qt's Wayland plugin, ImageMagick, SQLite, the accessibility bus and Orca.
TEST_PACKAGES := clang python3 libgtest-dev libgmock-dev libbenchmark-dev mdbtools unicode-data \
	xvfb xserver-xorg-core xserver-xorg-video-dummy xauth xdotool xclip sway qt6-wayland x11-xserver-utils openbox \
	imagemagick sqlite3 dbus at-spi2-core python3-pyatspi orca
DEBIAN_PACKAGES := $(RUN_PACKAGES) $(TEST_PACKAGES)
# Node.js may come from elsewhere than Debian (with its own npm); Debian's is taken only when none is there.
NODE_PACKAGES := $(if $(shell command -v node && command -v npm),,nodejs npm)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# Every time a build writes into what ships (the resources' file times, the collection's creation
# date, the copyright years, the zip's and the setup program's file times) is the last commit's,
# unless given: the same source gives the same bytes (make reproducible-check).
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif
ORACLE_MODULES := tests/oracle/node/node_modules/mdb-reader/package.json
# Each ctest run keeps its results, so the tests that did not run can be listed at the end.
CTEST_RESULTS := --output-junit ctest-results.xml

.PHONY: all deps run-deps build run reproducible-check reproducible-check-windows test test-native test-debian13 test-debian13-full test-asan test-windows-store windows-deps windows windows-test windows-package package package-test bench fuzz screenshot clean

all: build

# Installs those of the Debian packages $(1) that are missing, with apt-get options $(2).
install_missing = @missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $(2) $$missing; \
	fi

deps:
	$(call install_missing,$(DEBIAN_PACKAGES) $(NODE_PACKAGES))

run-deps:
	$(call install_missing,$(RUN_PACKAGES))

$(ORACLE_MODULES):
	cd tests/oracle/node && npm install --no-audit --no-fund --loglevel=error

build: deps
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j$(JOBS)

# The program alone: no tests configured (they need GoogleTest), only its own target built.
run: run-deps
	cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j$(JOBS) --target orvanta
	$(BUILD)/app/orvanta

# Ends by listing the tests that could not run here (the Access-made fixtures live beside the
# checkout, in ../shared); under CI (CI=true) those fail instead.
test: build $(ORACLE_MODULES) test-asan test-windows-store package-test
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) $(CTEST_RESULTS)
	@scripts/tests-not-run $(ASAN_BUILD) $(WIN_STORE_BUILD) $(BUILD)

# The build and its tests, without the sanitizer, Wine and package runs.
test-native: build $(ORACLE_MODULES)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) $(CTEST_RESULTS)
	@scripts/tests-not-run $(BUILD)

# The other Debian release people use: the same checkout in a Debian 13 system of its own
# (scripts/debian13: made once with debootstrap, which it installs where missing, kept in
# ~/.cache/orvanta/debian13), where
# `make deps` installs what it needs. test-debian13 builds and runs the tests there, as CI does;
# test-debian13-full runs all of `make test` there.
test-debian13:
	scripts/debian13 make test-native JOBS=$(JOBS)

test-debian13-full:
	scripts/debian13 make test JOBS=$(JOBS)

# The store, its tools and the saved fuzz inputs under AddressSanitizer and UBSan.
test-asan: deps $(ORACLE_MODULES)
	cmake -S . -B $(ASAN_BUILD) -DORVANTA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS) $(CTEST_RESULTS)

# Windows: Debian's mingw-w64 (posix threads) for 64- and 32-bit, and 64-bit Wine to run what is
# built. Never Wine's 32-bit part (wine32): it cannot run here and damages the 64-bit Wine.
WINDOWS_PACKAGES := mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
	gcc-mingw-w64-i686-posix wine64 wine ninja-build googletest xclip nsis qt6-translations-l10n
WIN_STORE_BUILD ?= build-win64-store

windows-deps:
	$(call install_missing,$(WINDOWS_PACKAGES),--no-install-recommends)

# The store and its tools cross-built for 64-bit Windows: the store tests run under Wine, and
# jet-export.exe must give the native export byte for byte. A Wine process now and then dies at
# start with no output (once in hundreds of runs), so a test under Wine gets a second start: a
# failure must happen twice to count.
test-windows-store: build windows-deps
	gtest=$$(scripts/build-gtest-windows x86_64) && \
	cmake -S . -B $(WIN_STORE_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DORVANTA_BUILD_GUI=OFF -DGTest_DIR=$$gtest/lib/cmake/GTest \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64
	. scripts/wine-env && cmake --build $(WIN_STORE_BUILD) -j$(JOBS)
	. scripts/wine-env && cd $(WIN_STORE_BUILD) && ctest --output-on-failure -j$(JOBS) --repeat until-pass:2 $(CTEST_RESULTS)
	@# Again with drive C: nearly full: the files of tens of GiB the tests make must stay sparse.
	scripts/wine-small-disk 1024 $(WIN_STORE_BUILD)/tests/store_tests.exe --gtest_brief=1 || \
	  scripts/wine-small-disk 1024 $(WIN_STORE_BUILD)/tests/store_tests.exe --gtest_brief=1
	$(BUILD)/tests/write-test-databases $(WIN_STORE_BUILD)/compared
	scripts/compare-windows-export $(BUILD)/tools/jet-export $(WIN_STORE_BUILD)/tools/jet-export.exe \
	  $(WIN_STORE_BUILD)/compared ../shared/fixtures/jet4

# orvanta.exe: Qt for Windows is built once from Debian's source into a cache (about 50 minutes
# on two cores the first time; scripts/build-qt-windows), then the program is cross-built with it.
# The store and tools are also built for 32-bit Windows, so nothing assumes 64 bits.
QT_WINDOWS ?= $(HOME)/.cache/orvanta/qt6-win64
WIN_BUILD ?= build-win64
WIN32_STORE_BUILD ?= build-win32-store

windows: build windows-deps
	ORVANTA_QT_WINDOWS=$(QT_WINDOWS) scripts/build-qt-windows
	gtest=$$(scripts/build-gtest-windows x86_64) && \
	$(QT_WINDOWS)/bin/qt-cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_BENCH=ON -DORVANTA_REPRODUCIBLE=ON \
	  -DORVANTA_HOST_TOOLS=$(abspath $(BUILD))/tools -DGTest_DIR=$$gtest/lib/cmake/GTest
	cmake --build $(WIN_BUILD) -j$(JOBS) --target orvanta window_bench window_bench_shipped \
	  window_lifecycle_tests window_behaviour_tests window_scaling_tests window_accessibility_tests
	cmake -S . -B $(WIN32_STORE_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DORVANTA_BUILD_GUI=OFF -DBUILD_TESTING=OFF
	cmake --build $(WIN32_STORE_BUILD) -j$(JOBS) --target jet-export make-collection
	@ls -l $(WIN_BUILD)/orvanta.exe $(WIN32_STORE_BUILD)/tools/*.exe

# orvanta.exe under Wine in Xvfb as a user would use it, as a Windows screen reader reads it (Wine
# 10's UI Automation, in the Debian 13 system) and at the display scalings users set;
# the setup program installing, replacing and removing it; the window tests under Wine on Qt's
# offscreen platform (the scaling tests at the factors laptops use); the store under Wine. Wine
# keeps a QT_ variable from the program it starts; WINEQT_NAME reaches it as QT_NAME.
WINDOW_TESTS := window_lifecycle_tests window_behaviour_tests window_accessibility_tests
windows-test: windows-package test-windows-store
	. scripts/wine-env && cd $(WIN_BUILD) && for t in $(WINDOW_TESTS); do \
	  WINEQT_QPA_PLATFORM=offscreen "$$WINE" ./$$t.exe -o "$$t.txt,txt" >/dev/null 2>&1 || { cat $$t.txt; exit 1; }; \
	  grep '^Totals' $$t.txt; done
	. scripts/wine-env && cd $(WIN_BUILD) && for f in 1 1.25 1.5 1.75 2; do \
	  WINEQT_QPA_PLATFORM=offscreen WINEQT_SCALE_FACTOR=$$f ORVANTA_TEST_SCALE=$$f "$$WINE" ./window_scaling_tests.exe \
	  -o "scaling-$$f.txt,txt" >/dev/null 2>&1 || { cat scaling-$$f.txt; exit 1; }; \
	  echo "at $$f: $$(grep '^Totals' scaling-$$f.txt)"; done
	scripts/windows-smoke $(WIN_BUILD)/orvanta.exe windows-screenshot.png
	scripts/windows-keyboard-walk $(WIN_BUILD)/orvanta.exe $(BUILD)/tools/jet-export $(WIN_BUILD)/resources/collection/_
	scripts/windows-uia-test $(WIN_BUILD)/orvanta.exe $(BUILD)/tools/jet-export $(WIN_BUILD)/resources/collection/_
	scripts/windows-scaling $(WIN_BUILD)/orvanta.exe
	scripts/windows-setup-test $(WIN_BUILD)/orvanta-$(VERSION_TEXT)-windows-x64-setup.exe

# The Windows downloads: a zip of orvanta.exe and the licence texts of the program and of what is
# linked into it (Qt under the LGPL-3, its third-party parts, the MinGW-w64 and GCC runtimes), and
# a setup program that installs the same for the user (Debian's nsis).
windows-package: windows
	scripts/windows-package $(WIN_BUILD)/orvanta.exe $(QT_WINDOWS) $(WIN_BUILD)/orvanta-$(VERSION_TEXT)-windows-x64.zip \
	  $(WIN_BUILD)/setup-settings.nsh

BENCH_PACKAGES := opencc libsqlite3-dev time

bench: deps
	$(call install_missing,$(BENCH_PACKAGES))
	cmake -S . -B $(BUILD) -DORVANTA_BENCH=ON
	cmake --build $(BUILD) -j$(JOBS)
	bench/run

# The Debian package, compiled with Debian's own build flags (hardening), then checked by lintian.
PACKAGE_BUILD ?= build-deb
PACKAGE_PACKAGES := dpkg-dev lintian desktop-file-utils appstream
VERSION_TEXT := $(shell scripts/version-text)
DEB = $(PACKAGE_BUILD)/orvanta_$(VERSION_TEXT)_$(shell dpkg --print-architecture).deb

package: deps
	$(call install_missing,$(PACKAGE_PACKAGES))
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DORVANTA_REPRODUCIBLE=ON \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j$(JOBS)
	cd $(PACKAGE_BUILD) && cpack
	lintian --fail-on error --display-info $(DEB)
	@ls -l $(DEB)

# The same source gives the same package: built twice in two folders at two times and compared
# byte for byte (scripts/reproducible-check; --windows adds the exe, the zip and the setup).
reproducible-check: deps
	$(call install_missing,$(PACKAGE_PACKAGES))
	scripts/reproducible-check

reproducible-check-windows: windows-deps
	scripts/reproducible-check --windows

# Installs the package on this machine, starts it under Xvfb, and purges it again.
package-test: package
	scripts/package-test $(DEB)

fuzz: deps
	scripts/fuzz 600

screenshot: build
	scripts/screenshot screenshot.png $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD) build-fuzz $(WIN_STORE_BUILD) $(WIN_BUILD) $(WIN32_STORE_BUILD)
