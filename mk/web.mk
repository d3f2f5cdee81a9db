# SPDX-License-Identifier: GPL-3.0-or-later
# The page in a real browser: Debian's chromium, headless, driven by
# python3-selenium through chromedriver, against frgcat-sim.
#   make check-web   builds frgcat and frgcat-sim, then runs tests/web/page_test.py
#                    and the audio's cases (audio_page_test.py, audio_station_test.py);
#                    skips, with the reason, where chromium cannot start
#                    (the screenshots go to docs/ with WEB_SHOTS=1)
.PHONY: check-web

# A browser case of the page's audio: exit 77 is a skip, its reason printed.
web_case = /usr/bin/python3 $(1); status=$$?; [ $$status -eq 77 ] && status=0; exit $$status

check-web:
	@./scripts/ensure-packages web
	@$(call configure,)
	@if grep -q '^FRGCAT_WEB_MISSING:INTERNAL=.' $(BUILD)/CMakeCache.txt; then \
	  echo "check-web: the page's front needs $$(sed -n 's/^FRGCAT_WEB_MISSING:INTERNAL=//p' $(BUILD)/CMakeCache.txt)" >&2; exit 1; fi
	cmake --build $(BUILD) -j $(JOBS) --target frgcat frgcat-sim
	/usr/bin/python3 tests/web/page_test.py $(BUILD) $(if $(WEB_SHOTS),docs)
	@$(call web_case,tests/web/audio_page_test.py)
	@$(call web_case,tests/web/audio_station_test.py $(BUILD))
