# SPDX-License-Identifier: GPL-3.0-or-later
# Front door: make, make check, make demo. Further targets live in mk/*.mk;
# each may add a step to make check: to FIRST_STEPS (cheap, run before the
# build, so a slip in layout or layering fails in seconds), CHECK_STEPS (run
# after the tests) or LAST_STEPS (the slow builds, run at the end).
# make demo and make check first install the Debian packages they need
# (scripts/packages, through scripts/ensure-packages).
#   make               builds frgcat and frgcat-sim into $(BUILD)/ (make build: the same)
#   make demo          frgcat against the virtual receiver, in this terminal
#   make test          builds and runs every unit and end-to-end test
#   make check         the checks, the tests, then every further step of mk/*.mk
#   make install       installs into PREFIX (/usr/local; PREFIX=~/.local needs no root), DESTDIR honoured
#   make clean         removes $(BUILD) and every $(BUILD)-* folder
#   make help          lists these targets, one line each
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Looked at when a recipe runs, after the packages step may have installed ninja.
GENERATOR = $(if $(shell command -v ninja),-G Ninja)
FIRST_STEPS :=
CHECK_STEPS :=
LAST_STEPS :=

# Configures $(BUILD), again each time so that packages installed since are
# found; a build folder keeps the generator it was made with.
configure = if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(1) >/dev/null; \
	    else cmake -S . -B $(BUILD) $(GENERATOR) $(1); fi

PREFIX ?= /usr/local

.PHONY: all build check test demo clean install help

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

# The prefix is given at install time, so one build installs anywhere.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Each target's description in the comments at the top of this file and of
# mk/*.mk ("#   make TARGET   what it does", continued on lines indented as far),
# joined into one line.
help:
	@awk -v build=$(BUILD) ' \
	  function show() { if (name != "" && !seen[name]++) { gsub(/\$$\(BUILD\)/, build, text); printf "%-20s %s\n", name, text } name = "" } \
	  /^#   make( [a-z][a-z-]*)?   */ { show(); line = substr($$0, 5); match(line, /^make( [a-z][a-z-]*)?/); \
	    name = substr(line, 1, RLENGTH); rest = substr(line, RLENGTH + 1); indent = 4 + RLENGTH + match(rest, /[^ ]/) - 1; \
	    text = substr(rest, match(rest, /[^ ]/)); next } \
	  name != "" && /^#  +[^ ]/ && match($$0, /[^# ]/) == indent + 1 { text = text " " substr($$0, indent + 1); next } \
	  { show() } END { show() }' Makefile mk/*.mk

include $(wildcard mk/*.mk)

# The packages and the cheap steps first, then the tests, then every further
# step, the slowest last.
# It ends with a summary of what ran (scripts/check-summary): the steps, and
# the tests passed, failed and skipped, each skip with its reason.
check:
	@./scripts/ensure-packages check
	@passed=""; failed=""; left=""; \
	for step in $(FIRST_STEPS) test $(CHECK_STEPS) $(LAST_STEPS); do \
	  if [ -n "$$failed" ]; then left="$$left $$step"; continue; fi; \
	  if $(MAKE) --no-print-directory $$step; then passed="$$passed $$step"; else failed=$$step; fi; \
	done; \
	./scripts/check-summary $(BUILD) "$${passed# }" "$$failed" "$${left# }"; \
	[ -z "$$failed" ]
