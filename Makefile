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
	rm -rf $(BUILD) $(BENCH_DIR)
