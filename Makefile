# Vantor: the commands a player and a developer run; `make help` lists them.
.PHONY: all help play map build check test sanitized-build sanitized fuzz-build fuzz soak bench clean web web-serve browser-check
.PHONY: install package package-check level-runs
MAKEFLAGS += --no-print-directory

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_WERROR=ON
# Builds print no line per file or target, only what the compiler says.
QUIET = -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF
configure = cmake -S . -B $(1) $(2) $(QUIET) >/dev/null
compile = cmake --build $(1) -j $(JOBS) $(2) -- --no-print-directory

# The second tree: the game, tools and tests under AddressSanitizer and
# UndefinedBehaviorSanitizer. Any report ends the program with an error; the
# window tests run the sanitized game, and any report of it fails them.
SAN_BUILD ?= build-asan
SAN_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_WERROR=ON -DVANTOR_SANITIZE=ON -DVANTOR_SHELL=ON
SAN_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The fuzz targets, built with clang and libFuzzer in a tree of its own, each
# run for FUZZ_SECONDS (FUZZ_TARGETS: only these, e.g. "map options").
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?=
FUZZ_MAPS ?= 4
FUZZ_JOBS ?= $(JOBS)
FUZZ_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
              -DVANTOR_SANITIZE=ON -DVANTOR_SHELL=OFF -DVANTOR_FUZZ=ON

SOAK_STEPS ?= 1000000

# BENCH_SHORT=1: a few quick repetitions, to show that every figure still runs.
BENCH_DIR = build-bench
BENCH_ARGS = --map-tool=$(BENCH_DIR)/tools/map/vantor-map --replay=$(BENCH_DIR)/tools/replay/vantor-replay \
	--work=$(BENCH_DIR)/work $(if $(BENCH_SHORT),--short)

all: build

help:
	@printf "%-16s %s\n" "make play" "build the game and the map tool only, make map/0.map if missing, start the game"
	@printf "%-16s %s\n" "make map" "make the default map map/0.map if there is none (about a second)"
	@printf "%-16s %s\n" "make build" "the normal tree in $(BUILD)/: game, tools and tests (what plain make does)"
	@printf "%-16s %s\n" "make check" "the plain test suite in $(BUILD)/"
	@printf "%-16s %s\n" "make test" "everything: plain suite, Wine suite, sanitized suite with the damaged maps, soak, browser, package, a minute of each fuzz target"
	@printf "%-16s %s\n" "make sanitized" "the suite under AddressSanitizer and UBSan in $(SAN_BUILD)/"
	@printf "%-16s %s\n" "make soak" "SOAK_STEPS replayed frame steps, sanitized (default 1,000,000)"
	@printf "%-16s %s\n" "make fuzz" "every fuzz target (the frame step and each reader of outside input) for FUZZ_SECONDS each (default 600) in $(FUZZ_BUILD)/"
	@printf "%-16s %s\n" "make bench" "the benchmarks with their yardsticks in $(BENCH_DIR)/ (BENCH_SHORT=1: a quick run)"
	@printf "%-16s %s\n" "make web" "the game for the browser: $(WEB_BUILD)/site, a plain static folder (Emscripten)"
	@printf "%-16s %s\n" "make web-serve" "that folder on http://127.0.0.1:$(WEB_PORT)/"
	@printf "%-16s %s\n" "make browser-check" "the browser tests: the page in headless Chromium against the native tools"
	@printf "%-16s %s\n" "make web-test-site" "the browser tests' build of the page (a call that wins the game): $(WEB_BUILD)/test-site"
	@printf "%-16s %s\n" "make windows" "the Windows game and vantor-windows-<version>.zip in $(WIN_BUILD)/ (mingw-w64)"
	@printf "%-16s %s\n" "make wine-check" "the Windows game's tests under Wine and Xvfb"
	@printf "%-16s %s\n" "make stress" "the e2e, Wine and browser tests RUNS times (default 10) with stress-ng on every core"
	@printf "%-16s %s\n" "make sound-table" "the effects measured against their goals (length, peak, loudness, aliasing, DC, rise over the thrust, ...), printed"
	@printf "%-16s %s\n" "make outputs" "every output of the built games (Linux, Wine, the page) into OUT, one file each, to diff -r two builds"
	@printf "%-16s %s\n" "make install" "the game, tools, menu entry, icons, manual pages into PREFIX (default /usr/local), DESTDIR honoured"
	@printf "%-16s %s\n" "make package" "the Debian package $(PKG_BUILD)/vantor_<version>_<arch>.deb (CPack)"
	@printf "%-16s %s\n" "make package-check" "lintian, the menu entry, the metadata; the package installed, played from the menu, removed"
	@printf "%-16s %s\n" "make level-runs" "find every level's proven run again (after a change to the generator or the rules) into levels/runs/"
	@printf "%-16s %s\n" "make clean" "remove every build tree, $(WIN_BUILD)/ and its Wine prefix too (the map map/0.map stays)"
	@echo "Each installs the Debian packages it needs when missing. JOBS=N sets the parallel jobs."

# The game and the map tool alone: no test packages, no test programs.
play:
	@scripts/deps.sh play
	@echo "play: building the game and the map tool in $(BUILD)/"
	@$(call configure,$(BUILD),$(CMAKE_FLAGS) -DVANTOR_TESTS=OFF -DVANTOR_SHELL=ON)
	@$(call compile,$(BUILD),--target vantor vantor-map)
	@$(MAKE_MAP)
	@echo "play: starting the game; keys: Z thrust, comma and period turn, X fire, F2 new game, F11 fullscreen, Esc quit"
	@$(BUILD)/desktop/vantor

# $(call generate,FILE): the default map into FILE, the tool's output shown only when it fails.
generate = out=$$($(BUILD)/tools/map/vantor-map generate -o $(1) 2>&1) || { echo "$$out"; exit 1; }
MAKE_MAP = if [ ! -f map/0.map ]; then \
	echo "map: making the default map map/0.map (about a second)"; $(call generate,map/0.map); fi

map:
	@scripts/deps.sh play
	@[ -f $(BUILD)/CMakeCache.txt ] || $(call configure,$(BUILD),$(CMAKE_FLAGS) -DVANTOR_TESTS=OFF)
	@$(call compile,$(BUILD),--target vantor-map)
	@$(MAKE_MAP)

build:
	@scripts/deps.sh build
	@echo "build: the game, the tools and the tests in $(BUILD)/"
	@$(call configure,$(BUILD),$(CMAKE_FLAGS) -DVANTOR_TESTS=ON)
	@$(call compile,$(BUILD))

# The run finder of the levels in the normal tree, run for every level in
# parallel processes (the game's state is global); levels/runs/ is rewritten
# only when every level has its run; a build afterwards (make build) puts
# the new runs into the programs.
level-runs:
	@scripts/deps.sh build
	@[ -f $(BUILD)/CMakeCache.txt ] || $(call configure,$(BUILD),$(CMAKE_FLAGS) -DVANTOR_TESTS=ON)
	@$(call compile,$(BUILD),--target level-runs)
	@scripts/level_runs.sh $(BUILD)/tools/level_runs/level-runs levels/runs $(JOBS)

# The table of tests/sound/measure.py (the sound_measure test), printed
# whichever goals it misses.
.PHONY: sound-table
sound-table: $(if $(BUILT),,build)
	@/usr/bin/python3 -B tests/sound/measure.py --render $(BUILD)/tests/sound/vantor-sound-render \
		--replay $(BUILD)/tools/replay/vantor-replay --report

# BUILT=1 (make test): the trees are built already, the runs do not build them again.
check: $(if $(BUILT),,build)
	@scripts/suite.sh "plain suite" $(BUILD) $(JOBS)

# Each step prints a line or a few, and the last line is the verdict; the
# packages are installed by scripts/test.sh, so that its time includes them.
test:
	@MAKE="$(MAKE)" JOBS=$(JOBS) scripts/test.sh

# The Windows game cross-built with mingw-w64 in build-win/ and the zip
# build-win/vantor-windows-<version>.zip, its map made by the native vantor-map
# and its README.txt's options written by the native vantor-option-pages
# (the native vantor-replay draws the loading screens its tests compare with);
# wine-check runs its tests under Wine (make test does, after the plain suite).
.PHONY: windows wine-check
WIN_BUILD ?= build-win
windows:
	@scripts/deps.sh windows
	@echo "windows: the Windows game and its zip in $(WIN_BUILD)/"
	@[ -f $(BUILD)/CMakeCache.txt ] || $(call configure,$(BUILD),$(CMAKE_FLAGS) -DVANTOR_TESTS=OFF)
	@$(call compile,$(BUILD),--target vantor-map vantor-replay vantor-icon vantor-option-pages)
	@$(call configure,$(WIN_BUILD),--no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DVANTOR_WERROR=ON -DVANTOR_MAP_TOOL=$(abspath $(BUILD))/tools/map/vantor-map \
	    -DVANTOR_REPLAY_TOOL=$(abspath $(BUILD))/tools/replay/vantor-replay \
	    -DVANTOR_ICON_TOOL=$(abspath $(BUILD))/tools/icon/vantor-icon \
	    -DVANTOR_OPTION_PAGES_TOOL=$(abspath $(BUILD))/tools/option_pages/vantor-option-pages)
	@$(call compile,$(WIN_BUILD))

wine-check: $(if $(BUILT),,windows)
	@scripts/suite.sh "wine suite" $(WIN_BUILD) $(JOBS)

# The tests that read a screen or a window (the plain tree's e2e tests, the
# Wine suite, the browser tests) RUNS times while stress-ng loads every core,
# stopping at the first failure; STRESS_MINUTES bounds one run, and the load
# lasts RUNS x STRESS_MINUTES at most (it ends with the target in any case).
.PHONY: stress
RUNS ?= 10
STRESS_MINUTES ?= 15
stress: $(if $(BUILT),,build windows web-test-site)
	@scripts/deps.sh stress
	@WEB_PYTHON=$(WEB_PYTHON) scripts/stress.sh $(BUILD) $(WIN_BUILD) $(WEB_BUILD) $(RUNS) $(JOBS) $(STRESS_MINUTES)

# Every output of the built games, one file each, into OUT (which must be
# empty or missing): the replays' traces, frames, tables and sound of a set of
# key scripts, and the texts and exit codes of the game's and the tools'
# command lines, on Linux, under Wine and in the page; two builds' folders
# compared with diff -r show any output that changed (scripts/outputs.py).
.PHONY: outputs
outputs: $(if $(BUILT),,build windows web)
	@[ -n "$(OUT)" ] || { echo "outputs: name the folder, e.g. make outputs OUT=/tmp/after"; exit 2; }
	@$(WEB_PYTHON) scripts/outputs.py --out $(OUT) --build $(BUILD) --win-build $(WIN_BUILD) --web-build $(WEB_BUILD)

sanitized-build:
	@scripts/deps.sh build
	@echo "sanitized: building $(SAN_BUILD)/ with AddressSanitizer and UBSan"
	@$(call configure,$(SAN_BUILD),$(SAN_FLAGS))
	@$(call compile,$(SAN_BUILD))

sanitized: $(if $(BUILT),,sanitized-build)
	@scripts/suite.sh "sanitized suite" $(SAN_BUILD) $(JOBS) $(SAN_ENV)

fuzz-build:
	@scripts/deps.sh test
	@echo "fuzz: building $(FUZZ_BUILD)/ with clang and libFuzzer"
	@$(call configure,$(FUZZ_BUILD),$(FUZZ_FLAGS))
	@$(call compile,$(FUZZ_BUILD),--target fuzz_targets)

fuzz: $(if $(BUILT),,build fuzz-build)
	@$(SAN_ENV) tests/robust/fuzz/run.sh $(FUZZ_BUILD)/tests/robust $(BUILD)/tools/map/vantor-map \
	    $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS) $(FUZZ_MAPS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# The soak, in the sanitized tree over a freshly generated map.
soak: $(if $(BUILT),,build sanitized-build)
	@mkdir -p $(SAN_BUILD)/soak
	@$(call generate,$(SAN_BUILD)/soak/generated.map)
	@$(SAN_ENV) $(SAN_BUILD)/tests/robust/soak $(SAN_BUILD)/tools/replay/vantor-replay $(SAN_BUILD)/soak/generated.map \
	    $(SOAK_STEPS) $(SAN_BUILD)/soak; status=$$?; rm -f $(SAN_BUILD)/soak/generated.map; exit $$status

bench:
	@scripts/deps.sh bench
	@echo "bench: building $(BENCH_DIR)/ (Release)"
	@$(call configure,$(BENCH_DIR),-DCMAKE_BUILD_TYPE=Release -DVANTOR_BENCH=ON -DVANTOR_SANITIZE=OFF -DVANTOR_TESTS=OFF)
	@$(call compile,$(BENCH_DIR))
	@$(BENCH_DIR)/bench/vantor-bench $(BENCH_ARGS)
	@if [ -z "$(BENCH_SHORT)" ]; then bench/cpu_use.sh $(BENCH_DIR); fi
	@$(MAKE) web && $(EMSCRIPTEN_ENV) $(call compile,$(WEB_BUILD),--target vantor-measure)
	@$(TESTS_PYTHONPATH) $(WEB_PYTHON) bench/web_bench.py --site $(WEB_BUILD)/measure --players-site $(WEB_BUILD)/site --bench-build $(BENCH_DIR) $(if $(BENCH_SHORT),--short)

# The browser build with Debian's Emscripten, whose tools find Debian's
# node-acorn only through NODE_PATH. The tests drive it in headless Chromium
# with Debian's python3-websocket, hence Debian's Python.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
WEB_PYTHON ?= /usr/bin/python3
# The Python tests' shared package, tests/harness, is found on this path.
TESTS_PYTHONPATH = PYTHONPATH=$(CURDIR)/tests
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs

web:
	@scripts/deps.sh web
	@echo "web: building $(WEB_BUILD)/site with Emscripten"
	@out=$$($(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DVANTOR_WERROR=ON \
	    $(QUIET) 2>&1 >/dev/null) || { echo "$$out"; exit 1; }
	@$(EMSCRIPTEN_ENV) $(call compile,$(WEB_BUILD))

web-serve: web
	@echo "Vantor in the browser: http://127.0.0.1:$(WEB_PORT)/"
	@$(WEB_PYTHON) -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The browser tests' build of the page beside it, in $(WEB_BUILD)/test-site.
.PHONY: web-test-site
web-test-site: web
	@$(EMSCRIPTEN_ENV) $(call compile,$(WEB_BUILD),--target vantor-test-page)

browser-check: $(if $(BUILT),,build) web-test-site
	@$(TESTS_PYTHONPATH) $(WEB_PYTHON) tests/web/browser_test.py --site $(WEB_BUILD)/site --test-site $(WEB_BUILD)/test-site --build $(BUILD)

# Every tree the commands build, the Windows one with its Wine prefix among
# them; the map map/0.map is not a build tree and stays.
TREES = $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(BENCH_DIR) $(WEB_BUILD) $(PKG_BUILD) $(WIN_BUILD)
clean:
	@removed=""; for tree in $(TREES); do \
	    if [ -e "$$tree" ]; then rm -rf "$$tree" && removed="$$removed $$tree/"; fi; done; \
	echo "clean: removed$${removed:- nothing, no build tree was there}$(if $(wildcard map/0.map),; kept the map map/0.map (rm map/0.map removes it))"

# make install: cmake --install of the game tree, laid out as Debian lays out
# games (the game in PREFIX/games, the tools in PREFIX/bin, the rest under
# PREFIX/share); DESTDIR=... stages it elsewhere.
PREFIX ?= /usr/local
install:
	@scripts/deps.sh play
	@echo "install: building $(BUILD)/ for $(PREFIX)"
	@$(call configure,$(BUILD),$(CMAKE_FLAGS) -DVANTOR_TESTS=OFF -DVANTOR_SHELL=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX))
	@$(call compile,$(BUILD))
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) | sed -n 's/^-- Installing: /install: /p'

# make package: a Release tree of its own for /usr with Debian's build flags
# (all hardening), and CPack's DEB generator with dpkg-shlibdeps.
PKG_BUILD ?= build-pkg
# PKG_SETTINGS: the publisher's settings, e.g. -DVANTOR_MAINTAINER='Name <address>'.
PKG_SETTINGS ?=
PKG_FLAGS = -DCMAKE_BUILD_TYPE=Release -DVANTOR_WERROR=ON -DVANTOR_TESTS=OFF -DVANTOR_SHELL=ON -DCMAKE_INSTALL_PREFIX=/usr
buildflags = $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))
package:
	@scripts/deps.sh package
	@echo "package: building $(PKG_BUILD)/ (Release, Debian's build flags)"
	@$(call configure,$(PKG_BUILD),$(PKG_FLAGS) $(PKG_SETTINGS) "-DCMAKE_C_FLAGS=$(call buildflags,CFLAGS) $(call buildflags,CPPFLAGS)" \
	    "-DCMAKE_CXX_FLAGS=$(call buildflags,CXXFLAGS) $(call buildflags,CPPFLAGS)" \
	    "-DCMAKE_EXE_LINKER_FLAGS=$(call buildflags,LDFLAGS)")
	@$(call compile,$(PKG_BUILD))
	@out=$$(cd $(PKG_BUILD) && cpack -G DEB 2>&1) || { echo "$$out"; exit 1; }; \
	    echo "$$out" | sed -n 's|^CPack: - package: $(CURDIR)/\(.*\) generated\.$$|package: \1|p'

# BUILT=1 (make test): the package is made already.
package-check: $(if $(BUILT),,package)
	@scripts/deps.sh test
	@$(TESTS_PYTHONPATH) /usr/bin/python3 -B tests/package/package_test.py $(PKG_BUILD)/vantor_$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
	    $(PKG_BUILD)/CMakeCache.txt)_$$(dpkg --print-architecture).deb
