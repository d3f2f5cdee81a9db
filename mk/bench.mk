# SPDX-License-Identifier: GPL-3.0-or-later
# Performance against the serial line (not part of check: it takes about
# ten minutes and no figure is a pass or fail of the build).
#   make bench                  the schedule lookup's and the renderer's
#                               benchmarks, then frgcat in tmux
#                               against frgcat-sim at line speed: one table
#                               then the memory channels (bench/memorybench.py)
#                               the network front (bench/netbench.py, and
#                               --serve: bench/servebench.py, and under
#                               load: bench/loadbench.py) and the band
#                               sweep beside rigctl's (bench/scanbench.py)
#                               and --serve beside rigctld -m 1017 on the same
#                               paced line, path by path (bench/peerbench.py),
#                               a watch's visit (bench/watchbench.py),
#                               the page in headless chromium (bench/webbench.py)
#                               and the receiver's audio in it, through
#                               PulseAudio's pipe source (bench/audiobench.py)
#   make bench BENCH_ARGS=--quick   fewer, shorter runs
# Needs tmux, python3, Google Benchmark (libbenchmark-dev) and rigctl and
# rigctld (libhamlib-utils); the page's figures chromium, chromium-driver
# and python3-selenium; the audio's pulseaudio and libasound2-plugins too.
BENCH_ARGS ?=

.PHONY: bench

bench: | $(BUILD)/CMakeCache.txt
	@command -v tmux >/dev/null || { echo "bench: tmux is not installed" >&2; exit 1; }
	@command -v python3 >/dev/null || { echo "bench: python3 is not installed" >&2; exit 1; }
	cmake --build $(BUILD) -j $(JOBS) --target frgcat frgcat-sim frgcat-renderer-bench frgcat-schedule-bench
	$(BUILD)/bench/frgcat-schedule-bench
	python3 bench/frgbench.py $(BUILD) --renderer-bench $(BUILD)/bench/frgcat-renderer-bench $(BENCH_ARGS)
	python3 bench/memorybench.py $(BUILD)
	@command -v rigctl >/dev/null || { echo "bench: rigctl is not installed (libhamlib-utils): no network figures" >&2; exit 1; }
	python3 bench/netbench.py $(BUILD) $(BENCH_ARGS)
	python3 bench/servebench.py $(BUILD) $(BENCH_ARGS)
	python3 bench/loadbench.py $(BUILD) $(BENCH_ARGS)
	python3 bench/scanbench.py $(BUILD)
	python3 bench/peerbench.py $(BUILD) $(BENCH_ARGS)
	python3 bench/watchbench.py $(BUILD)
	/usr/bin/python3 bench/webbench.py $(BUILD) $(BENCH_ARGS)
	/usr/bin/python3 bench/audiobench.py $(BUILD) $(BENCH_ARGS)
