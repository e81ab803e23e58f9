# Vantor: the commands a player and a developer run.
#   make play   install what is missing, build, make the default map, start the game
#   make test   the whole test suite, the real window under Xvfb included
#   make bench  the benchmarks with their yardsticks
#   make fuzz   the fuzz target over the frame step (FUZZ_SECONDS, default 600)
#   make soak   a million replayed frame steps (SOAK_STEPS)
.PHONY: all deps build play test sanitized-build sanitized bench fuzz soak clean

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_WERROR=ON

# The second tree: core, tools and tests under AddressSanitizer and
# UndefinedBehaviorSanitizer. Any report ends the program with an error.
SAN_BUILD ?= build-asan
SAN_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_WERROR=ON -DVANTOR_SANITIZE=ON -DVANTOR_SHELL=OFF
SAN_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The fuzz target, built with clang and libFuzzer in a tree of its own.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_MAPS ?= 4
FUZZ_JOBS ?= $(JOBS)
FUZZ_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
              -DVANTOR_SANITIZE=ON -DVANTOR_SHELL=OFF -DVANTOR_FUZZ=ON

SOAK_STEPS ?= 1000000

all: build

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@if [ ! -x $(BUILD)/shell/vantor ]; then \
	    echo "play: the game window was not built (configured with -DVANTOR_SHELL=OFF?)"; exit 1; fi
	@if [ ! -f map/0.map ]; then \
	    if [ -x $(BUILD)/tools/map/vantor-map ]; then $(BUILD)/tools/map/vantor-map generate -o map/0.map; \
	    else echo "play: no map/0.map and no map tool yet: the world will be solid rock"; fi; fi
	@$(BUILD)/shell/vantor

# The plain suite, then the sanitized one (with the damaged maps and the
# 100,000-step soak), then a minute of fuzzing.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory windows && cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory sanitized
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=60 FUZZ_MAPS=1

# The Windows game cross-built with mingw-w64 in build-win/, and the zip
# build-win/vantor-windows-<version>.zip with its map made by the native vantor-map.
.PHONY: windows
WIN_BUILD ?= build-win
windows: build
	@scripts/deps.sh windows
	@cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	    -DVANTOR_WERROR=ON -DVANTOR_MAP_TOOL=$(abspath $(BUILD))/tools/map/vantor-map >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS)

sanitized-build: deps
	@cmake -S . -B $(SAN_BUILD) $(SAN_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)

sanitized: sanitized-build
	@cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

fuzz: build
	@cmake -S . -B $(FUZZ_BUILD) $(FUZZ_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) --target vantor-fuzz -j $(JOBS)
	@$(SAN_ENV) tests/robust/fuzz/run.sh $(FUZZ_BUILD)/tests/robust/vantor-fuzz $(BUILD)/tools/map/vantor-map \
	    $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS) $(FUZZ_MAPS) $(FUZZ_JOBS)

# The long soak, in the sanitized tree over a freshly generated map.
soak: build sanitized-build
	@mkdir -p $(SAN_BUILD)/soak
	@$(BUILD)/tools/map/vantor-map generate -o $(SAN_BUILD)/soak/generated.map >/dev/null
	@$(SAN_ENV) $(SAN_BUILD)/tests/robust/soak $(SAN_BUILD)/tools/replay/vantor-replay $(SAN_BUILD)/soak/generated.map \
	    $(SOAK_STEPS) $(SAN_BUILD)/soak; status=$$?; rm -f $(SAN_BUILD)/soak/generated.map; exit $$status

# BENCH_SHORT=1: a few quick repetitions, to show that every figure still runs.
BENCH_DIR = build-bench
BENCH_ARGS = --map-tool=$(BENCH_DIR)/tools/map/vantor-map --replay=$(BENCH_DIR)/tools/replay/vantor-replay \
	--work=$(BENCH_DIR)/work $(if $(BENCH_SHORT),--short)

bench: deps
	@cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DVANTOR_BENCH=ON -DVANTOR_SANITIZE=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@$(BENCH_DIR)/bench/vantor-bench $(BENCH_ARGS)
	@if [ -z "$(BENCH_SHORT)" ]; then bench/cpu_use.sh $(BENCH_DIR); fi

clean:
	rm -rf $(BUILD) $(BENCH_DIR) $(SAN_BUILD) $(FUZZ_BUILD)
