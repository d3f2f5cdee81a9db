#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command scripts/ensure-packages gives an ordinary user who lacks a
# package: through sudo where sudo is there, through su -c where it is not.
# Run as an ordinary user (as root: as user 65534 through setpriv).
#   ensure-packages-advice.sh SCRIPTS_FOLDER
set -u
scripts=${1:?usage: ensure-packages-advice.sh SCRIPTS_FOLDER}
skip() { echo "ensure-packages-advice: Skipped"; echo "$*"; echo "[  SKIPPED ] ensure-packages-advice"; exit 77; }
command -v dpkg-query >/dev/null || skip "not a Debian system: ensure-packages checks nothing"
work=$(mktemp -d "${TMPDIR:-/tmp}/frgcat-ensure.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "run as root, and setpriv is not there to run it as an ordinary user"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# The script beside a list of one package no machine has, and a folder of
# the few tools it calls, with or without sudo.
mkdir -p "$work/scripts" "$work/bin"
cp "$scripts/ensure-packages" "$work/scripts/"
echo "frgcat-no-such-package-for-this-test demo" > "$work/scripts/packages"
for tool in bash dirname dpkg-query grep id cat sed awk paste sort stat; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
chmod -R a+rX "$work"
failures=0
check() {
  local name=$1 expected=$2 out
  out=$("${as_user[@]}" env -i PATH="$work/bin" bash "$work/scripts/ensure-packages" demo 2>&1 < /dev/null)
  if printf '%s\n' "$out" | grep -qxF "    $expected"; then
    echo "ok   $name"
  else
    echo "FAIL $name: expected \"$expected\" in:"; printf '%s\n' "$out" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}
check "without sudo the command goes through su -c" "su -c 'apt-get install frgcat-no-such-package-for-this-test'"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/sudo"
chmod 0755 "$work/bin/sudo"
check "with sudo there the command goes through sudo" "sudo apt-get install frgcat-no-such-package-for-this-test"
[ "$failures" -eq 0 ] || exit 1
