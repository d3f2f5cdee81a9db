# SPDX-License-Identifier: GPL-3.0-or-later
# The house layout, the licence lines, the layers and the linter; all are part
# of make check, the first three before anything is built.
#   make licence-check  fails on a source file without its SPDX licence line
#   make include-check  fails on an include against the layer table of
#                       docs/ARCHITECTURE.md
#   make format         clang-format -i on every C++ file of the tree
#   make format-check   fails on any file clang-format would change
#   make tidy           clang-tidy with .clang-tidy on every source of the program
#                       and the simulator (about 10 s on 12 cores)
CXX_FILES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

.PHONY: format format-check tidy licence-check include-check

# Every source file carries its SPDX licence line.
licence-check:
	@./scripts/check-licence-lines

include-check:
	@./scripts/check-include-layers

format:
	clang-format -i $(CXX_FILES)

format-check:
	@command -v clang-format >/dev/null || { echo "format-check: clang-format is not installed" >&2; exit 1; }
	@clang-format --dry-run -Werror $(CXX_FILES) || { echo "format-check: run make format" >&2; exit 1; }
	@echo "format-check: $(words $(CXX_FILES)) files as .clang-format lays them out"

tidy: build
	@command -v run-clang-tidy >/dev/null || { echo "tidy: run-clang-tidy is not installed (apt-get install clang-tidy)" >&2; exit 1; }
	run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p $(BUILD) -j $(JOBS) '^$(CURDIR)/(src|sim)/' > $(BUILD)/tidy.log 2>&1; \
	  status=$$?; grep -E 'warning:|error:' $(BUILD)/tidy.log | sort -u; exit $$status

FIRST_STEPS += licence-check format-check include-check
CHECK_STEPS += tidy
