#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one home address of the build (FRGCAT_HOME_URL) reaches frgcat(1)'s
# REPORTING BUGS, the installed README and the package's Homepage; without
# one, the page says what a bug report needs and the package names no home.
# (--version's line is the run tests' part.)
#   home-address.sh SOURCE_FOLDER BUILD_FOLDER
set -u
source=${1:?usage: home-address.sh SOURCE_FOLDER BUILD_FOLDER}
build=${2:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/frgcat-home.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
home=https://example.org/frgcat-home
if ! cmake -S "$source" -B "$work/b" -DFRGCAT_TESTS=OFF "-DFRGCAT_HOME_URL=$home" > "$work/log" 2>&1 ||
   ! cmake --build "$work/b" --target frgcat_man >> "$work/log" 2>&1; then
  fail "a build given FRGCAT_HOME_URL did not configure:"; sed 's/^/  /' "$work/log"; exit 1
fi
page=$(sed 's/\\-/-/g' "$work/b/doc/frgcat.1")
printf '%s\n' "$page" | grep -A2 '^\.SH REPORTING BUGS' | grep -qF "$home" || fail "frgcat(1)'s REPORTING BUGS does not name $home"
grep -qxF "This build of frgcat lives at $home, and bugs go there." "$work/b/README.md" || fail "the installed README does not name $home"
grep -qF "set(CPACK_DEBIAN_PACKAGE_HOMEPAGE \"$home\")" "$work/b/CPackConfig.cmake" || fail "the package's Homepage is not $home"
[ "$failures" -eq 0 ] && echo "ok   $home in frgcat(1), the installed README and the package's Homepage"

# The build without one, unless this build was given one.
if grep -q '^FRGCAT_HOME_URL:STRING=.' "$build/CMakeCache.txt"; then
  echo "note: $build was given a home address: the case without one is not looked at"
  [ "$failures" -eq 0 ]; exit
fi
grep -A1 '^\.SH REPORTING BUGS' "$build/doc/frgcat.1" | grep -q '^Send the output of' || fail "without a home address frgcat(1) does not say what a report needs"
! grep -q 'CPACK_DEBIAN_PACKAGE_HOMEPAGE' "$build/CPackConfig.cmake" || fail "without a home address the package names a Homepage"
cmp -s "$source/README.md" "$build/README.md" || fail "without a home address the installed README is not the README"
[ "$failures" -eq 0 ] || exit 1
echo "ok   without a home address: what a report needs, no Homepage, the README as it is"
