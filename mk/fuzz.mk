# SPDX-License-Identifier: GPL-3.0-or-later
# The libFuzzer targets of fuzz/, built with clang in their own CMake project.
#   make fuzz-build   builds the fuzz targets into $(BUILD)-fuzz
#   make fuzz         every target for FUZZ_RUNS runs (200000), all at once
#   make fuzz-check   every target for FUZZ_CHECK_SECONDS (15 s), all at once, from
#                     the committed seeds and regression inputs; part of make check
# Both need clang and its libFuzzer runtime (Debian: clang libclang-rt-dev)
# and fail, not skip, without them.
FUZZ_BUILD := $(BUILD)-fuzz
FUZZ_CXX ?= clang++
FUZZ_RUNS ?= 200000
FUZZ_CHECK_SECONDS ?= 15

.PHONY: fuzz fuzz-check fuzz-build

fuzz-build:
	@command -v $(FUZZ_CXX) >/dev/null 2>&1 || { \
	  echo "fuzz: $(FUZZ_CXX) not found; the fuzz targets need clang and libFuzzer (apt-get install clang libclang-rt-dev)" >&2; \
	  exit 1; }
	cmake -S fuzz -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	./fuzz/run $(FUZZ_BUILD) -runs=$(FUZZ_RUNS)

fuzz-check: fuzz-build
	./fuzz/run $(FUZZ_BUILD) -max_total_time=$(FUZZ_CHECK_SECONDS)

LAST_STEPS += fuzz-check
