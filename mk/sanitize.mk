# SPDX-License-Identifier: GPL-3.0-or-later
# Every test again, unit and end-to-end, with the programs and the tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails
# the run (the end-to-end tests see a program that aborts).
#   make sanitize      every test with the programs built with ASan and UBSan in $(BUILD)-sanitize
SANITIZE_BUILD := $(BUILD)-sanitize

.PHONY: sanitize

sanitize:
	cmake -S . -B $(SANITIZE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DFRGCAT_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

LAST_STEPS += sanitize
