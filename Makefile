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

# The application's home and photo library follow $ZENTRIX_HOME and $ZENTRIX_PHOTO_LIBRARY when they are set.
run: build
	build/debug/tools/zentrix/zentrix --script scripts/demo.zts

clean:
	rm -rf build
