# Short names for the CMake presets. `make demo` tries the program on the bundled
# demo BBS; `make test` builds everything and runs every test.
.PHONY: all build demo test asan bench fuzz clean

all: build

build:
	cmake --preset dev
	cmake --build --preset dev

demo: build
	tools/run-demo build/dev/panelwright

test: build
	ctest --preset dev

asan:
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

bench:
	cmake --preset bench
	cmake --build --preset bench
	bench/run build/bench/panelwright

fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz

clean:
	rm -rf build
