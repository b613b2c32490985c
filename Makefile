# Short names for the CMake presets. `make demo` tries the program on the bundled
# demo BBS; `make test` builds everything and runs every test. `make install` builds the
# optimised program and installs it under PREFIX (DESTDIR honoured); `make release`
# makes the packages in dist/. `make demo` and `make test` first check the Debian
# packages they need (tools/debian-packages) and install what is missing.
.PHONY: all build deps demo test asan bench fuzz clean install release

PREFIX ?= /usr/local

all: build

# The package group of the goals asked for: the tests' when testing, else the demo's.
deps_group = $(if $(filter test deps,$(MAKECMDGOALS)),test,demo)

build:
	@tools/deps $(deps_group)
	cmake --preset dev
	cmake --build --preset dev

deps:
	@tools/deps $(deps_group)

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
