# The README's two commands: `make run` (the application's demonstration) and `make test`. docs/DEVELOPING.md
# describes the rest.
.PHONY: deps build test test-debug test-asan test-tsan bench run fuzz format format-check clean

# Parallel jobs for building and testing (`make test JOBS=4` on a shared machine).
JOBS ?= $(shell nproc)

deps:
	scripts/install-deps

# The optimised build serves the README's two commands and CI: the application, the tests, and each benchmark,
# which the tests run once on a tiny input.
build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j$(JOBS)

test: build
	ctest --preset release -j$(JOBS)

# The unoptimised build with debugging symbols, for a developer's own iterations.
test-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j$(JOBS)
	ctest --preset debug -j$(JOBS)

# The tests under the address, leak and undefined-behaviour sanitizers.
test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j$(JOBS)
	ctest --preset asan -j$(JOBS)

# The tests of the threaded parts under the thread sanitizer.
test-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j$(JOBS)
	ctest --preset tsan -j$(JOBS)

bench: build

# Every fuzzing harness for FUZZ_SECONDS seconds (default 20), built with clang in build/fuzz; see fuzz/README.md.
fuzz: deps
	scripts/fuzz

# The demonstration starts from an empty home and photo library of its own, so it prints the same counts each time.
DEMO := $(CURDIR)/build/demo
run: build
	rm -rf $(DEMO)/home $(DEMO)/library
	ZENTRIX_HOME=$(DEMO)/home ZENTRIX_PHOTO_LIBRARY=$(DEMO)/library build/release/tools/zentrix/zentrix --script scripts/demo.zts

# Formats every C++ file git knows with .clang-format.
format:
	git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format -i

# Fails, naming the lines, when a C++ file git knows differs from what `make format` would make of it.
format-check: deps
	git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run -Werror

clean:
	rm -rf build
