# SPDX-License-Identifier: GPL-3.0-or-later
# Line coverage of the whole test suite, unit and end-to-end, per folder of
# the program and the simulator. Not part of check.
#   make coverage    builds $(BUILD)-coverage with --coverage, runs every test, prints the table
# Needs gcov (it comes with g++) and python3.
COVERAGE_BUILD := $(BUILD)-coverage

.PHONY: coverage

coverage:
	@command -v python3 >/dev/null || { echo "coverage: python3 is not installed" >&2; exit 1; }
	cmake -S . -B $(COVERAGE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage
	cmake --build $(COVERAGE_BUILD) -j $(JOBS)
	find $(COVERAGE_BUILD) -name '*.gcda' -delete
	cd $(COVERAGE_BUILD) && ctest -j $(JOBS) --output-on-failure
	python3 scripts/coverage-summary $(COVERAGE_BUILD) .
