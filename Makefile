# The two commands a player or a maintainer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
STRESS_TRIALS ?= 1000
SOAK_SECONDS ?= 3600
DETERMINISM_SEEDS ?= 50
DETERMINISM_SECONDS ?= 300
# cmake --build runs make inside make; its "Entering directory" lines are noise here.
MAKEFLAGS += --no-print-directory

.PHONY: run test bench build deps deps-clang build-clang check-clang clean sanitize fuzz stress soak determinism package web serve-web web-test balance balance-quick

deps:
	@bash scripts/install-deps.sh

deps-clang:
	@bash scripts/install-deps.sh --clang

$(BUILD)/CMakeCache.txt: | deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

# Builds the game alone, not the tests and benchmarks. Options go in ARGS, e.g.
# make run ARGS="--fullscreen --data-dir /tmp/skyrain"
run: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target skyrain
	@bash scripts/play.sh $(BUILD)/app/skyrain $(ARGS)

# Every test twice: built by GCC, and built by clang with UBSan's checks compiled in and made
# fatal, so that the game keeps building with both and undefined behaviour anywhere a test
# reaches (a fuzz seed included) fails the run.
CLANG_BUILD ?= $(BUILD)-clang
CLANG_FLAGS = -fsanitize=undefined -fno-sanitize-recover=undefined
TEST_RUN = ctest --output-on-failure -j $(JOBS) --timeout 600

test: build build-clang
	@status=0; \
	(cd $(BUILD) && $(TEST_RUN)) || status=1; \
	echo "== the same tests, built with clang and UBSan ($(CLANG_BUILD))"; \
	(cd $(CLANG_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 $(TEST_RUN)) || status=1; \
	exit $$status

$(CLANG_BUILD)/CMakeCache.txt: | deps-clang
	@cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_C_FLAGS="$(CLANG_FLAGS)" -DCMAKE_CXX_FLAGS="$(CLANG_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined >/dev/null

build-clang: deps-clang $(CLANG_BUILD)/CMakeCache.txt
	@cmake --build $(CLANG_BUILD) -j $(JOBS)

# The clang half of `make test` alone.
check-clang: build-clang
	@cd $(CLANG_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 $(TEST_RUN)

bench: build
	@$(BUILD)/bench/skyrain_bench $(BENCH_ARGS)

# The balance table: the human autopilot over levels 1-15, both battle kinds and BALANCE_SEEDS
# seeds, single battles and BALANCE_SECONDS campaigns with the workshop, BALANCE_JOBS at a time
# (half the cores by default). BALANCE_ARGS adds options (scripts/balance.py --help), e.g.
# BALANCE_ARGS="--persona expert". balance-quick: 5 seeds and 1-hour campaigns, for iteration.
BALANCE_SEEDS ?= 20
BALANCE_SECONDS ?= 7200
BALANCE_JOBS ?= $(shell echo $$(( $$(nproc) / 2 > 0 ? $$(nproc) / 2 : 1 )))
balance: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target skyrain
	@python3 scripts/balance.py --binary $(BUILD)/app/skyrain --seeds $(BALANCE_SEEDS) --campaign-seconds $(BALANCE_SECONDS) --jobs $(BALANCE_JOBS) $(BALANCE_ARGS)

balance-quick: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target skyrain
	@python3 scripts/balance.py --binary $(BUILD)/app/skyrain --seeds 5 --campaign-seconds 3600 --jobs $(BALANCE_JOBS) $(BALANCE_ARGS)

# The unit tests once more under AddressSanitizer and UBSan (slower; not part of `make test`).
sanitize: deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYRAIN_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS) --target skyrain_tests
	@$(BUILD)-asan/tests/skyrain_tests --gtest_filter=-RecordFileTest.KillDuringWrite*

# libFuzzer on the record and preferences loaders and the content cache's formats,
# FUZZ_SECONDS each (clang, ASan, UBSan).
fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS) $(BUILD)-fuzz

# STRESS_TRIALS kills of a record writer and of a preferences writer at random moments.
stress: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target skyrain_kill_trial
	@$(BUILD)/tests/stress/skyrain_kill_trial --trials $(STRESS_TRIALS)

# Two headless campaigns (attack; defend, climbing past the saturation level) of SOAK_SECONDS
# of game time each under ASan and UBSan.
soak: deps
	@JOBS=$(JOBS) bash scripts/soak.sh $(BUILD)-asan $(SOAK_SECONDS)

# DETERMINISM_SEEDS seeds, two headless runs each of DETERMINISM_SECONDS: identical reports.
determinism: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target skyrain
	@bash scripts/determinism.sh $(BUILD)/app/skyrain $(DETERMINISM_SEEDS) $(DETERMINISM_SECONDS)

# The browser build (WebAssembly + WebGL 2) in $(WEB_BUILD), and the folder to deploy, $(WEB_BUILD)/dist.
# Installs emscripten and builds SDL2, Bullet and ImGui from Debian's sources once (.web-deps/).
WEB_BUILD ?= build-web
web:
	@bash scripts/web-build.sh $(WEB_BUILD)

# Serves $(WEB_BUILD)/dist (only) on http://127.0.0.1:8080 (PORT=... to change).
serve-web: web
	@bash scripts/web-serve.sh $(WEB_BUILD)

# The unit tests in wasm under node, native and wasm reports of one battle compared, and the
# page in headless chromium (phone viewport, taps, pixels; screenshots in $(WEB_BUILD)/web-check).
web-test: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target skyrain
	@bash scripts/web-test.sh $(BUILD)/app/skyrain $(WEB_BUILD)

# The .deb (and a .tar.gz) in $(BUILD)/package.
package: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target skyrain skyrain_icons
	@cd $(BUILD) && cpack -B package >/dev/null && ls -l package/*.deb

clean:
	@rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(CLANG_BUILD)
