# Single entry point: `make run`, `make desktop`, `make test`, `make test-sanitize`, `make test-clang`, `make fuzz`, `make bench`.
BUILD        ?= build
SAN_BUILD    ?= build-san
FUZZ_BUILD   ?= build-fuzz
BENCH_BUILD  ?= build-bench
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Inputs may grow to this many bytes, from the first run on.
FUZZ_MAX_LEN ?= 65536

# Warnings are errors in every build made here (and so in CI); a packager's
# plain cmake build leaves them warnings.
# Debian's interpreter, to which the python3-* packages belong, whatever
# python3 comes first on PATH.
PYTHON       ?= /usr/bin/python3
CMAKE_FLAGS  := -G Ninja -DORVO_WERROR=ON -DPython_EXECUTABLE=$(PYTHON)

PREFIX       ?= /usr/local

.PHONY: configure build run desktop test test-sanitize test-clang fuzz bench sample install clean

configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds the console alone, so the first run does not wait for the rest.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvo-console
	$(BUILD)/src/console/orvo-console data/sample/gt.txt data/sample/tracker.txt

# The desktop program opens its help and history files from its working
# directory; the build puts them beside the binary. It starts with the bundled
# sample loaded, its video open and the sequence evaluated.
SAMPLE := $(CURDIR)/data/sample
desktop: build
	cd $(BUILD)/src/app && ./orvo-evaluator --gt "$(SAMPLE)/gt.txt" --e "$(SAMPLE)/tracker.txt" \
	  --video "$(SAMPLE)/video.avi" --evaluate

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DORVO_SANITIZE=ON -DORVO_BENCH=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/.lsan-suppressions \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# A packager's build with the other compiler: clang, no window, Release, its
# tests run (GCC and clang accept different code); the package's install
# test, which builds the extension again, once is enough.
CLANG_BUILD  ?= build-clang-core
test-clang:
	CXX=clang++ CC=clang cmake -S . -B $(CLANG_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DORVO_DESKTOP=OFF \
	  -DORVO_BENCH=OFF
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j $(JOBS) -E python_pip_install

# Every fuzz target that fuzz/CMakeLists.txt lists runs for FUZZ_SECONDS from
# its seed corpus fuzz/corpus/NAME (NAME without the fuzz_ prefix); a crash
# fails. Lengths may grow to FUZZ_MAX_LEN at once (-len_control=0).
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVO_FUZZ=ON -DORVO_TESTS=OFF -DORVO_BENCH=OFF -DORVO_DESKTOP=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	for target in $$(cat $(FUZZ_BUILD)/fuzz/targets.txt); do \
	  name=$${target#fuzz_}; \
	  mkdir -p $(FUZZ_BUILD)/corpus-$$name && cp fuzz/corpus/$$name/* $(FUZZ_BUILD)/corpus-$$name/ && \
	  $(FUZZ_BUILD)/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) -len_control=0 \
	    -rss_limit_mb=2048 -artifact_prefix=$(FUZZ_BUILD)/crash-$$name- $(FUZZ_BUILD)/corpus-$$name || exit 1; \
	done

bench:
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DORVO_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target orvo-bench orvo-reader-bench video-bench metrics-bench \
	  dataset-bench batch-bench orvo-limits-bench controls-bench window-metrics-bench window-start-bench orvo-evaluator mots-bench orvo-console _orvo
	$(BENCH_BUILD)/bench/orvo-bench
	$(BENCH_BUILD)/bench/orvo-reader-bench
	$(BENCH_BUILD)/bench/metrics-bench
	$(BENCH_BUILD)/bench/batch-bench $(BENCH_BUILD)/src/console/orvo-console $(BENCH_BUILD)/bench-data
	$(BENCH_BUILD)/bench/window-metrics-bench $(BENCH_BUILD)/bench-data/long-sequence/gt/MOT17-train/SEQ-1/gt/gt.txt \
	  $(BENCH_BUILD)/bench-data/long-sequence/trackers/MOT17-train/tracker/data/SEQ-1.txt
	$(BENCH_BUILD)/bench/window-start-bench $(BENCH_BUILD)/src/app/orvo-evaluator \
	  $(BENCH_BUILD)/bench-data/long-sequence/gt/MOT17-train/SEQ-1/gt/gt.txt \
	  $(BENCH_BUILD)/bench-data/long-sequence/trackers/MOT17-train/tracker/data/SEQ-1.txt
	$(BENCH_BUILD)/bench/orvo-limits-bench
	$(BENCH_BUILD)/bench/video-bench
	$(BENCH_BUILD)/bench/controls-bench
	$(BENCH_BUILD)/bench/dataset-bench $(BENCH_BUILD)/src/console/orvo-console $(BENCH_BUILD)/bench-data
	$(BENCH_BUILD)/bench/mots-bench $(BENCH_BUILD)/src/console/orvo-console $(BENCH_BUILD)/bench-data
	PYTHONPATH=$(BENCH_BUILD)/python $(PYTHON) python/bench/bench.py $(BENCH_BUILD)/bench/metrics-bench \
	  $(BENCH_BUILD)/src/console/orvo-console
	PYTHONPATH=$(BENCH_BUILD)/python $(PYTHON) python/bench/motmetrics_bench.py

# Installs the programs, their documents, desktop entry, icon and man pages
# under PREFIX (bin/, share/).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Regenerates the bundled sample sequence.
sample: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvo-make-sample
	$(BUILD)/tools/orvo-make-sample data/sample

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
