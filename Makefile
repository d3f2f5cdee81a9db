# Front door: make, make check, make demo. Further targets live in mk/*.mk;
# each may add a step to CHECK_STEPS, run by make check after the tests.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(if $(shell command -v ninja),-G Ninja)
CHECK_STEPS :=

.PHONY: all build check test demo clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR)

build: | $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	./scripts/demo $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-*

include $(wildcard mk/*.mk)

check: test $(CHECK_STEPS)
