# SPDX-License-Identifier: GPL-3.0-or-later
# Man pages, the Debian package and the README's pictures.
#   make man-check     groff finds nothing to warn about in either page, -Tutf8 and -Tascii
#   make deb           $(BUILD)-deb/frgcat_VERSION_ARCH.deb (Release, no tests)
#   make deb-check     builds the package, unpacks it and runs what it holds;
#                      lintian finds no error, and the service's exposure
#                      (systemd-analyze security) stays below DEB_EXPOSURE_LIMIT
#   make screenshots   docs/*.png: frgcat in tmux against the virtual receiver
MAN_PAGES := doc/frgcat.1 doc/frgcat-sim.1
DEB_BUILD := $(BUILD)-deb
DEB_EXPOSURE_LIMIT := 2.5

.PHONY: man-check deb deb-check screenshots

# groff may exit 0 after a warning, so any output at all is a failure; in a
# UTF-8 terminal and in the C locale's plain ASCII, as man shows a page there.
man-check:
	@for page in $(MAN_PAGES); do \
	  for device in utf8 ascii; do \
	    out=$$(LC_ALL=C groff -man -T$$device -ww -z "$$page" 2>&1); status=$$?; \
	    if [ $$status -ne 0 ] || [ -n "$$out" ]; then \
	      printf '%s\n' "$$out" >&2; \
	      echo "man-check: $$page: groff -T$$device reported the above (status $$status)" >&2; \
	      exit 1; \
	    fi; \
	  done; \
	done; \
	echo "man-check: $(MAN_PAGES) clean in UTF-8 and in the C locale's ASCII"

# Debian's own flags for a package (dpkg-buildflags): -O2 rather than CMake's
# Release -O3, the stack protector, fortify, relro and bind-now.
DEB_FLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

deb:
	@command -v dpkg-buildflags >/dev/null || { echo "deb: dpkg-buildflags not found (apt-get install dpkg-dev)" >&2; exit 1; }
	cmake -S . -B $(DEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DFRGCAT_TESTS=OFF -DFRGCAT_REQUIRE_WEB=ON \
	  "-DCMAKE_CXX_FLAGS=$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  '-DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG' "-DCMAKE_EXE_LINKER_FLAGS=$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

deb-check: deb
	@set -eu; \
	version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(DEB_BUILD)/CMakeCache.txt); \
	deb=$(DEB_BUILD)/frgcat_$${version}_$$(dpkg --print-architecture).deb; \
	fail() { echo "deb-check: $$deb: $$*" >&2; exit 1; }; \
	[ -n "$$version" ] || fail "no project version in $(DEB_BUILD)/CMakeCache.txt"; \
	[ -f "$$deb" ] || fail "not built"; \
	root=$$(mktemp -d "$${TMPDIR:-/tmp}/frgcat-deb.XXXXXX"); \
	trap 'rm -rf "$$root"' EXIT; \
	dpkg-deb -x "$$deb" "$$root" || fail "dpkg-deb -x failed"; \
	shown=$$("$$root/usr/bin/frgcat" --version) || fail "usr/bin/frgcat --version failed"; \
	first=$$(printf '%s\n' "$$shown" | head -n 1); \
	[ "$$first" = "frgcat $$version" ] || fail "usr/bin/frgcat --version printed '$$first'"; \
	printf '%s\n' "$$shown" | grep -q 'GPL-3.0-or-later' || fail "usr/bin/frgcat --version names no licence"; \
	"$$root/usr/bin/frgcat-sim" --help >/dev/null || fail "usr/bin/frgcat-sim --help failed"; \
	for file in usr/share/man/man1/frgcat.1.gz usr/share/man/man1/frgcat-sim.1.gz \
	            usr/share/doc/frgcat/README.md usr/share/doc/frgcat/copyright \
	            usr/lib/systemd/system/frgcat.service etc/default/frgcat; do \
	  [ -s "$$root/$$file" ] || fail "$$file missing"; \
	done; \
	for page in frgcat frgcat-sim; do \
	  zcat "$$root/usr/share/man/man1/$$page.1.gz" | grep -q "^\.TH .*\"frgcat $$version\"" \
	    || fail "$$page.1.gz does not carry version $$version"; \
	done; \
	for program in frgcat frgcat-sim; do \
	  bin="$$root/usr/bin/$$program"; \
	  readelf -hW "$$bin" | grep -q 'Type: *DYN' || fail "$$program is not position independent"; \
	  readelf -lW "$$bin" | grep -q 'GNU_RELRO' || fail "$$program has no relro segment"; \
	  readelf -dW "$$bin" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$$program is not bound now"; \
	  readelf --dyn-syms -W "$$bin" | grep -q '__stack_chk_fail' || fail "$$program has no stack protector"; \
	  readelf --dyn-syms -W "$$bin" | grep -q '__[a-z_]*_chk@' || fail "$$program is not fortified"; \
	done; \
	unit="$$root/usr/lib/systemd/system/frgcat.service"; \
	grep -qx 'ExecStart=/usr/bin/frgcat --serve' "$$unit" || fail "frgcat.service does not run frgcat --serve"; \
	command -v systemd-analyze >/dev/null || fail "systemd-analyze not found (apt-get install systemd)"; \
	mkdir "$$root/verify"; \
	sed "s|^ExecStart=/usr/bin/|ExecStart=$$root/usr/bin/|" "$$unit" > "$$root/verify/frgcat.service"; \
	checked=$$(systemd-analyze verify --man=no "$$root/verify/frgcat.service" 2>&1) \
	  || { printf '%s\n' "$$checked" >&2; fail "systemd-analyze verify found fault with frgcat.service"; }; \
	[ -z "$$checked" ] || { printf '%s\n' "$$checked" >&2; fail "systemd-analyze verify warned about frgcat.service"; }; \
	exposure=$$(systemd-analyze security --offline=yes --no-pager "$$root/verify/frgcat.service" 2>&1 \
	  | sed -n 's/.*Overall exposure level for frgcat.service: \([0-9.]*\).*/\1/p'); \
	[ -n "$$exposure" ] || fail "systemd-analyze security gave no exposure level for frgcat.service"; \
	awk -v e="$$exposure" -v l=$(DEB_EXPOSURE_LIMIT) 'BEGIN { exit !(e < l) }' \
	  || fail "frgcat.service's exposure is $$exposure, not below $(DEB_EXPOSURE_LIMIT)"; \
	echo "deb-check: frgcat.service's exposure $$exposure (below $(DEB_EXPOSURE_LIMIT))"; \
	command -v lintian >/dev/null || fail "lintian not found (apt-get install lintian)"; \
	linted=$$(lintian --fail-on error "$$deb" 2>&1) || { printf '%s\n' "$$linted" >&2; fail "lintian found errors"; }; \
	printf '%s\n' "$$linted" | grep -v -e '^running with root privileges' -e '^$$' || true; \
	echo "deb-check: lintian finds no error"; \
	for script in postinst prerm postrm; do \
	  dpkg-deb --ctrl-tarfile "$$deb" | tar -tv "./$$script" | grep -q '^-rwxr-xr-x' || fail "no executable $$script"; \
	done; \
	docdir="$$root/usr/share/doc/frgcat"; \
	for link in $$(grep -oE '\]\([^)#]+[)#]|src="[^"]+"' "$$docdir/README.md" | sed -E 's/^\]\(//; s/[)#]$$//; s/^src="//; s/"$$//' \
	               | grep -v '^[a-z]*:' | sort -u); do \
	  [ -e "$$docdir/$$link" ] || fail "the README links $$link, which the package does not ship"; \
	done; \
	grep -Eq '^#FRGCAT_(PORT|LISTEN|FOLLOW|TRACE)=' "$$root/etc/default/frgcat" || fail "etc/default/frgcat explains no setting"; \
	printf '%s\n' "$$(dpkg-deb --ctrl-tarfile "$$deb" | tar -xO ./conffiles)" | grep -qx /etc/default/frgcat \
	  || fail "etc/default/frgcat is not a conffile"; \
	echo "deb-check: frgcat.service verified by systemd-analyze, /etc/default/frgcat a conffile"; \
	copyright="$$root/usr/share/doc/frgcat/copyright"; \
	grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$$copyright" \
	  || fail "copyright is not in the machine-readable format"; \
	grep -qx 'License: GPL-3+' "$$copyright" || fail "copyright names no GPL-3+ licence"; \
	echo "deb-check: pie, relro, bind-now, stack protector and fortify in both programs"; \
	info=$$(dpkg-deb -I "$$deb") || fail "dpkg-deb -I failed"; \
	printf '%s\n' "$$info" | grep -q '^ Depends: .' || fail "no Depends line"; \
	printf '%s\n' "$$info" | grep -q '^ Section: hamradio$$' || fail "not in section hamradio"; \
	printf '%s\n' "$$info" | grep -E '^ (Package|Version|Architecture|Depends):'; \
	echo "deb-check: $$deb good"

# Not part of check: it needs python3-pil and fonts-dejavu-core.
screenshots: build
	./scripts/screenshots $(BUILD) docs

CHECK_STEPS += man-check deb-check
