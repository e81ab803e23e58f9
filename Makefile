# Vantor: the commands a player and a developer run.
#   make play   install what is missing, build, make the default map, start the game
#   make test   the whole test suite, the real window under Xvfb included
#   make bench  the benchmarks with their yardsticks
.PHONY: all deps build play test bench clean

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_WERROR=ON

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

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVANTOR_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@if [ -x build-bench/bench/vantor-bench ]; then build-bench/bench/vantor-bench; \
	else echo "bench: no benchmarks built yet"; exit 1; fi

clean:
	rm -rf $(BUILD) build-bench
