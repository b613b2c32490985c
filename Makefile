# Short names for the CMake presets. `make demo` tries the program on the bundled
# demo BBS; `make test` builds everything and runs every test. `make install` builds the
# optimised program and installs it under PREFIX (DESTDIR honoured); `make release`
# makes the packages in dist/.
.PHONY: all build demo test asan bench fuzz clean install release

PREFIX ?= /usr/local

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

install:
	cmake --preset release
	cmake --build --preset release
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

release:
	tools/make-release

clean:
	rm -rf build
