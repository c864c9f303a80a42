# The everyday commands. The build itself is CMake's; see CMakePresets.json.

# Debian's own, which sees the packages that tools/install-packages installs.
PYTHON ?= /usr/bin/python3
JOBS ?= $(shell nproc)
BOARDS := linux m4
BOARD ?= linux
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(notdir $(wildcard tests/fuzz/corpus/*))
STATE ?= build/state/$(BOARD)
CONTROLLER := tests/system/controller
SOURCES = $(shell find applications lib platform sim targets tests -name node_modules -prune \
                       -o \( -name '*.h' -o -name '*.cpp' \) -print)

.PHONY: build $(BOARDS) run bench fuzz clean
.PHONY: test build-tests unit-test check-ram-code system-test sweep format check-format lint
.PHONY: check-python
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

# The build keeps away from standard input and output, which are the shell's.
run:
	$(if $(filter $(BOARDS),$(BOARD)),,$(error BOARD must be one of: $(BOARDS)))
	@$(MAKE) --no-print-directory $(BOARD) </dev/null >&2
	@$(PYTHON) -m tools.host build/$(BOARD)/qelo-sim $(STATE) $(if $(TAP),--tap $(TAP))

bench:
	@$(MAKE) --no-print-directory m4 >&2
	@PYTHONPATH=tests:tests/system $(PYTHON) -m bench build/m4/qelo-sim

# Each target gets FUZZ_SECONDS. See tests/fuzz/README.md.
fuzz: build/fuzz/build.ninja
	cmake --build --preset fuzz --parallel $(JOBS)
	PYTHONPATH=.:tests/system $(PYTHON) tests/fuzz/stage.py build/fuzz/qelo-sim build/fuzz/stage
	@echo $(FUZZ_TARGETS) | xargs -n 1 -P $(JOBS) tests/fuzz/search build/fuzz $(FUZZ_SECONDS)

test: check-format check-python unit-test check-ram-code system-test lint

build-tests: $(BOARDS:%=build/%/build.ninja)
	cmake --build build/linux --parallel $(JOBS)
	cmake --build build/m4 --parallel $(JOBS)

unit-test: build-tests
	ctest --preset linux --parallel $(JOBS)

# What runs while the flash has no clock must reach nothing that lives there.
check-ram-code: m4
	$(PYTHON) tools/check-ram-code build/m4/qelo.elf

system-test: build-tests $(CONTROLLER)/node_modules
	PATH="$(CURDIR)/build/node:$$PATH" $(PYTHON) -m pytest --numprocesses $(JOBS)

# The system tests with every point of the long sweeps, where they otherwise take a spread.
sweep: export QELO_SWEEP = full
sweep: system-test

build/node/node:
	tools/fetch-node $(@D)

# The Matter controller of the system tests.
$(CONTROLLER)/node_modules: $(CONTROLLER)/package-lock.json | build/node/node
	npm --prefix $(CONTROLLER) ci --loglevel=error --ignore-scripts --no-audit --no-fund
	touch $@

format: build/set-up
	@clang-format -i $(SOURCES)

check-format: build/set-up
	@clang-format --dry-run --Werror $(SOURCES)

# The host tool's Python and the tests': their types, and their format. See pyproject.toml.
check-python: build/set-up
	$(PYTHON) -m mypy
	$(PYTHON) -m black --check --diff --quiet .

lint: build
	tools/lint --jobs $(JOBS)

clean:
	rm -rf $(addprefix build/,$(BOARDS) fuzz)
