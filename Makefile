# The README's two commands: `make run` (the application's demonstration) and `make test`.
.PHONY: deps configure build test test-asan run bench fuzz clean

deps:
	scripts/install-deps

build: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug

test: build
	ctest --preset debug

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

# Every fuzzing harness for FUZZ_SECONDS seconds (default 20), built with clang in build/fuzz; see fuzz/README.md.
fuzz: deps
	scripts/fuzz

# The demonstration starts from an empty home and photo library of its own, so it prints the same counts each time.
DEMO := $(CURDIR)/build/demo
run: build
	rm -rf $(DEMO)/home $(DEMO)/library
	ZENTRIX_HOME=$(DEMO)/home ZENTRIX_PHOTO_LIBRARY=$(DEMO)/library build/debug/tools/zentrix/zentrix --script scripts/demo.zts

clean:
	rm -rf build
