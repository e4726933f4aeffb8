# The README's two commands: `make run` (the application's demonstration) and `make test`.
.PHONY: deps configure build test test-asan run bench clean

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

run:
	@echo "The application shell has not landed yet: there is nothing to run."

clean:
	rm -rf build
