# The two commands: `make run` and `make test`. Everything else is a helper target.
SHELL := /bin/bash
ROOT := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(ROOT)
# Objects are shared between clones and worktrees of this tree; only the debug info's
# compile folder may then name another clone, which nothing reads.
export CCACHE_NOHASHDIR := 1
export CCACHE_DIR ?= $(HOME)/.cache/rux-ccache
export CCACHE_MAXSIZE ?= 5G

REL := build/release
DBG := build/asan
FUZ := build/fuzz

.PHONY: run test deps build build-test build-fuzz fuzz bench deb clean

deps:
	@bash tools/deps.sh

$(REL)/build.ninja: | deps
	cmake -S . -B $(REL) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Every program the README names: the editor, the level tool and the example game.
build: deps $(REL)/build.ninja
	cmake --build $(REL) -j $(JOBS) --target rux rux-level viewer

# With no projects yet, the first start unpacks the built-in example into Projects/Example and
# opens it, so a newcomer's first screen is a level; otherwise the level-select screen.
run: build
	cd $(REL) && if [ -z "$(RUN_ARGS)" ] && [ -z "$$(ls -A Projects 2>/dev/null)" ]; then \
	  ./rux-level unpack Res/Ex_Def.rpk Projects/Example && ./rux Projects/Example; \
	else ./rux $(RUN_ARGS); fi

$(DBG)/build.ninja: | deps
	cmake -S . -B $(DBG) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUX_SANITIZE=ON

build-test: deps $(DBG)/build.ninja
	cmake --build $(DBG) -j $(JOBS)

$(FUZ)/build.ninja: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUX_FUZZ=ON

build-fuzz: deps $(FUZ)/build.ninja
	cmake --build $(FUZ) -j $(JOBS)

test: build-test build-fuzz
	bash tools/run-tests.sh $(DBG) $(FUZ)

fuzz: build-fuzz
	FUZZ_SECONDS=$${FUZZ_SECONDS:-60} bash tools/run-fuzz.sh $(FUZ)

# The Debian package of the editor from the release build, checked by lintian (errors fail).
deb: deps $(REL)/build.ninja
	cmake --build $(REL) -j $(JOBS) --target rux rux-level linux_files
	cd $(REL) && cpack -G DEB
	lintian --fail-on error $(REL)/package/rux_*.deb

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUX_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c 'for b in build/bench/bench/bench_*; do $$b; done'

clean:
	rm -rf build
