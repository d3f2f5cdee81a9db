# SPDX-License-Identifier: GPL-3.0-or-later
# Front door: make, make check, make demo. Further targets live in mk/*.mk;
# each may add a step to CHECK_STEPS, run by make check after the tests.
# make demo and make check first install the Debian packages they need
# (scripts/packages, through scripts/ensure-packages).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Looked at when a recipe runs, after the packages step may have installed ninja.
GENERATOR = $(if $(shell command -v ninja),-G Ninja)
CHECK_STEPS :=

# Configures $(BUILD), again each time so that packages installed since are
# found; a build folder keeps the generator it was made with.
configure = if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(1) >/dev/null; \
	    else cmake -S . -B $(BUILD) $(GENERATOR) $(1); fi

.PHONY: all build check test demo clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR)

build: | $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the two programs: a compiler and CMake are all the demo needs.
demo:
	@./scripts/ensure-packages demo
	@$(call configure,)
	cmake --build $(BUILD) -j $(JOBS) --target frgcat frgcat-sim
	./scripts/demo $(BUILD)

test:
	@./scripts/ensure-packages check
	@$(call configure,-DFRGCAT_TESTS=ON)
	@missing=$$(sed -n 's/^FRGCAT_TESTS_MISSING:INTERNAL=//p' $(BUILD)/CMakeCache.txt); \
	if [ -n "$$missing" ]; then \
	  echo "make check: the tests need $$missing, which CMake did not find" >&2; exit 1; \
	fi
	cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && { ctest --output-on-failure -j $(JOBS); status=$$?; \
	  $(CURDIR)/scripts/skip-reasons Testing/Temporary/LastTest.log; exit $$status; }

clean:
	rm -rf $(BUILD) $(BUILD)-*

include $(wildcard mk/*.mk)

# The packages and the tests first, then every further step.
check: test
	@$(MAKE) --no-print-directory $(CHECK_STEPS)
