BUILD ?= build
JOBS  ?= $(shell nproc)

SANITIZE_BUILD ?= build-sanitize
SANITIZERS    := $(CURDIR)/tests/sanitizers
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZERS       := settings chart_map filter_tree zone_asset legacy_text legacy_csv astrologos4free regiomontanus janus4 janus6 morinus nrbf astrosky placidus symsolon solar_fire tatimus timepassages zet9 urano_table

.PHONY: deps configure build run test bench sanitize fuzz fuzz-run clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/orvelle

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder.
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELLE_SANITIZE=ON
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target orvelle_tests
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:check_initialization_order=1 \
	  LSAN_OPTIONS=suppressions=$(SANITIZERS)/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The libFuzzer entry points of fuzz/, built with clang.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELLE_FUZZ=ON
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

# Each entry point for FUZZ_SECONDS from its committed seeds; new inputs go to a scratch corpus
# in the build folder, findings to $(FUZZ_BUILD)/findings. A finding does not stop the others:
# every entry point runs, and the run fails at the end naming those that found something.
fuzz-run: fuzz
	@mkdir -p $(FUZZ_BUILD)/findings
	@failed=""; for f in $(FUZZERS); do \
	  echo "== $$f ($(FUZZ_SECONDS) s)"; mkdir -p $(FUZZ_BUILD)/corpus/$$f; \
	  $(FUZZ_BUILD)/fuzz/$${f}_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$f- $(FUZZ_BUILD)/corpus/$$f fuzz/corpus/$$f || failed="$$failed $$f"; \
	done; \
	if [ -n "$$failed" ]; then echo "== findings in:$$failed (see $(FUZZ_BUILD)/findings)"; exit 1; fi

clean:
	rm -rf $(BUILD)
