# SPDX-License-Identifier: GPL-3.0-or-later
# frgcat through Linux's real serial drivers (not part of make check: it boots
# QEMU guests; .ci/run runs it after make check).
#   make check-uart    frgcat and frgcat-sim on 8250 UARTs and an FTDI adapter
#                      in QEMU guests (tests/uart/check-uart); "N passed, N
#                      failed", and a failure exits non-zero. Installs the
#                      uart packages of scripts/packages first; the kernel is
#                      taken out of its package into $(BUILD)/uart-kernel.
.PHONY: check-uart

check-uart:
	@./scripts/ensure-packages uart
	@$(call configure,)
	cmake --build $(BUILD) -j $(JOBS) --target frgcat frgcat-sim frgcat-uart-registers
	./tests/uart/check-uart $(BUILD)
