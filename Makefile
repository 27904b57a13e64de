# Thin wrapper over CMake. Each target installs what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
# Expanded when a recipe runs, after deps installed ccache, so the first configure already
# has the launcher and no later configure changes it (which would rebuild the whole tree).
CMAKE_GEN   = -G Ninja $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# ccache keeps the files that use precompiled headers only when told the headers' macros and
# times may be taken as they are.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# The tests of every unit that runs work on a second thread, run under ThreadSanitizer.
THREADED_TESTS := background_task_test background_writer_test prefault_thread_test new_text_pass_test \
                  text_file_test repeated_rows_test row_search_test pattern_commands_test \
                  batch_run_test lines_order_test line_replay_test

.PHONY: deps build build-asan build-tsan build-fuzz run test check format-check tidy tsan bench fuzz \
        fuzz-merge package package-check clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DSTRAVO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DSTRAVO_SANITIZE_THREAD=ON -DSTRAVO_BUILD_APP=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(THREADED_TESTS)

run: build
	./scripts/run-app.sh $(BUILD)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	@# The package's install check mostly waits for the mirror: it runs beside the checks.
	$(MAKE) -j2 --output-sync=target check package-check

# The Debian package of the program, checked by lintian.
package: build
	rm -f $(BUILD)/stravo_*.deb
	cmake --build $(BUILD) --target package
	lintian --fail-on error $(BUILD)/stravo_*.deb

# The package installed with apt-get on a clean Debian 12 made here, and the program started
# there on a file; skipped, saying why, where no clean root can be made.
package-check: package
	./packaging/check-install.sh $(BUILD)/stravo_*.deb

# What keeps the code as clean as it is: format, static analysis, data races.
check: format-check tidy tsan

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

tidy: build
	./scripts/run-tidy.sh $(BUILD) $(JOBS)

tsan: build-tsan
	./scripts/run-tsan.sh $(TSAN_BUILD) $(THREADED_TESTS)

bench: build
	./bench/run-bench.sh $(BUILD)

# The fuzz targets as libFuzzer programs, with clang under ASan and UBSan.
build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DSTRAVO_FUZZ=ON -DSTRAVO_BUILD_APP=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS.
fuzz: build-fuzz
	./tests/fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Grows every target's corpus for FUZZ_SECONDS and merges it into tests/fuzz/corpus, which
# `make test` replays: commit the result.
fuzz-merge: build-fuzz
	./tests/fuzz/merge-corpora.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
