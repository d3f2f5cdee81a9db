#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's postinst, prerm and postrm as dpkg runs them, against stand-ins
# for deb-systemd-helper, deb-systemd-invoke and systemctl that record each
# call: what each script asks of systemd on install, upgrade, removal and
# purge, with systemd running and without it (a container, a chroot).
#   maintainer-scripts.sh PACKAGING_FOLDER
set -u
packaging=${1:?usage: maintainer-scripts.sh PACKAGING_FOLDER}
work=$(mktemp -d "${TMPDIR:-/tmp}/frgcat-maint.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A stand-in answers from files in $work/state: debian-installed and
# was-enabled succeed when the file of that name is there; every other call
# succeeds unless $work/state/fail is there.
mkdir -p "$work/bin"
for tool in deb-systemd-helper deb-systemd-invoke systemctl; do
  cat > "$work/bin/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >> "$work/calls"
for word in "\$@"; do
  case "\$word" in
    debian-installed|was-enabled) [ -e "$work/state/\$word" ]; exit \$? ;;
  esac
done
[ ! -e "$work/state/fail" ]
STUB
  chmod +x "$work/bin/$tool"
done

# The scripts with systemd's run-time folder and the helper's path moved into
# the work folder; nothing else of them is changed.
for script in postinst prerm postrm; do
  sed -e "s|/run/systemd/system|$work/run/systemd/system|g" \
      -e "s|/usr/bin/deb-systemd-helper|$work/bin/deb-systemd-helper|g" \
      "$packaging/$script" > "$work/$script"
done

# One case: a name, whether systemd runs, the state files, the script and its
# arguments; then the calls expected, one a line.
check() {
  local name=$1 systemd=$2 state=$3 script=$4 args=$5 expected=$6
  rm -rf "$work/run" "$work/state" "$work/calls"
  mkdir -p "$work/state"
  : > "$work/calls"
  [ "$systemd" = yes ] && mkdir -p "$work/run/systemd/system"
  [ "$state" = helperless ] && rm -f "$work/bin/deb-systemd-helper.off" && mv "$work/bin/deb-systemd-helper" "$work/bin/deb-systemd-helper.off"
  for file in $state; do [ "$file" = helperless ] || touch "$work/state/$file"; done
  # shellcheck disable=SC2086 # the arguments split as dpkg gives them
  PATH="$work/bin:/usr/bin:/bin" sh "$work/$script" $args > "$work/out" 2>&1
  local status=$?
  [ -e "$work/bin/deb-systemd-helper.off" ] && mv "$work/bin/deb-systemd-helper.off" "$work/bin/deb-systemd-helper"
  local calls
  calls=$(cat "$work/calls")
  if [ "$status" -ne 0 ] || [ "$calls" != "$expected" ] || [ -s "$work/out" ]; then
    echo "FAIL $name: $script $args exited $status"
    echo "  calls:    $(printf '%s' "$calls" | tr '\n' ';')"
    echo "  expected: $(printf '%s' "$expected" | tr '\n' ';')"
    [ -s "$work/out" ] && sed 's/^/  output:   /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

unit=frgcat.service
check "a first install leaves the service disabled and stopped, systemd told of the unit" yes "" postinst configure "$(printf '%s\n' \
  "deb-systemd-helper debian-installed $unit" "deb-systemd-helper update-state $unit" "systemctl --system daemon-reload")"
check "an upgrade keeps an enabled service enabled and restarts it if it runs" yes "debian-installed was-enabled" postinst "configure 0.9.0" "$(printf '%s\n' \
  "deb-systemd-helper debian-installed $unit" "deb-systemd-helper unmask $unit" "deb-systemd-helper --quiet was-enabled $unit" \
  "deb-systemd-helper enable $unit" "deb-systemd-helper update-state $unit" "systemctl --system daemon-reload" \
  "deb-systemd-invoke try-restart $unit")"
check "an upgrade leaves a disabled service disabled" yes "debian-installed" postinst "configure 0.9.0" "$(printf '%s\n' \
  "deb-systemd-helper debian-installed $unit" "deb-systemd-helper unmask $unit" "deb-systemd-helper --quiet was-enabled $unit" \
  "deb-systemd-helper update-state $unit" "systemctl --system daemon-reload" "deb-systemd-invoke try-restart $unit")"
check "without systemd an install keeps only the enablement state" no "" postinst configure "$(printf '%s\n' \
  "deb-systemd-helper debian-installed $unit" "deb-systemd-helper update-state $unit")"
check "without systemd an upgrade of an enabled service keeps its links" no "debian-installed was-enabled" postinst "configure 0.9.0" "$(printf '%s\n' \
  "deb-systemd-helper debian-installed $unit" "deb-systemd-helper unmask $unit" "deb-systemd-helper --quiet was-enabled $unit" \
  "deb-systemd-helper enable $unit" "deb-systemd-helper update-state $unit")"
check "helpers that fail do not fail the install" yes "fail debian-installed was-enabled" postinst "configure 0.9.0" "$(printf '%s\n' \
  "deb-systemd-helper debian-installed $unit" "deb-systemd-helper unmask $unit" "deb-systemd-helper --quiet was-enabled $unit" \
  "deb-systemd-helper enable $unit" "deb-systemd-helper update-state $unit" "systemctl --system daemon-reload" \
  "deb-systemd-invoke try-restart $unit")"
check "removal stops the service before its binary goes" yes "" prerm remove "deb-systemd-invoke stop $unit"
check "an upgrade does not stop it in prerm" yes "" prerm "upgrade 1.0.1" ""
check "without systemd removal has nothing to stop" no "" prerm remove ""
check "after removal systemd forgets the unit" yes "" postrm remove "systemctl --system daemon-reload"
check "without systemd removal asks nothing of it" no "" postrm remove ""
check "purge forgets the enablement state" no "" postrm purge "deb-systemd-helper purge $unit"
check "purge without deb-systemd-helper (init-system-helpers gone) succeeds" yes "helperless" postrm purge ""

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
