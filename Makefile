# Short names for the CMake presets. `make demo` tries the program on the bundled
# demo BBS (built alone, without the tests); `make test` builds everything and runs
# every test; `make format` is the formatting check CI makes. `make install` builds the
# optimised program and installs it under PREFIX (DESTDIR honoured); `make release`
# makes the packages in dist/, `make deb` only the Debian source and binary packages.
# `make demo`, `make test`, `make deb` and `make release` first check the Debian
# packages they need (tools/debian-packages) and install what is missing.
# `make windows` cross-compiles the 32-bit and 64-bit Windows programs, PNLWRT.EXE and
# PWVIEW.EXE; `make windows-test` runs their tests under Wine.
.PHONY: all build deps demo format test asan bench fuzz clean install deb release windows windows-test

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

demo:
	@tools/deps demo
	cmake --preset demo
	cmake --build --preset demo
	tools/run-demo build/demo/panelwright

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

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

deb:
	@tools/deps deb
	tools/make-release --deb

release:
	@tools/deps release
	tools/make-release

windows:
	cmake --preset win32
	cmake --build --preset win32
	cmake --preset win64
	cmake --build --preset win64

windows-test: windows build
	ctest --preset win32
	ctest --preset win64
	tests/windows/run build/dev/panelwright build/win32/PNLWRT.EXE build/win64/PNLWRT.EXE

clean:
	rm -rf build
