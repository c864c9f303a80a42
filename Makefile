# The everyday commands. The build itself is CMake's; see CMakePresets.json.

# Debian's own, which sees the packages that tools/install-packages installs.
PYTHON ?= /usr/bin/python3
JOBS ?= $(shell nproc)
BOARDS := linux m4
SOURCES = $(shell find applications lib platform sim targets tests -name node_modules -prune \
                       -o \( -name '*.h' -o -name '*.cpp' \) -print)

.PHONY: build $(BOARDS) test unit-test system-test format check-format clean
.NOTPARALLEL:

build: $(BOARDS)

$(BOARDS): %: build/%/build.ninja
	cmake --build --preset $@ --parallel $(JOBS)

build/%/build.ninja: | build/set-up
	cmake --preset $*

build/set-up: tools/packages.txt
	tools/install-packages
	tools/fetch-dependencies build/deps
	touch $@

test: check-format unit-test system-test

unit-test: linux
	ctest --preset linux --parallel $(JOBS)

system-test: build
	$(PYTHON) -m pytest --numprocesses $(JOBS)

format: build/set-up
	@clang-format -i $(SOURCES)

check-format: build/set-up
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(addprefix build/,$(BOARDS))
