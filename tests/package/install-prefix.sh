#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install stays in its prefix: into a home folder's .local, as an
# ordinary user can, everything lands under it (the settings in
# PREFIX/etc/default, the unit in PREFIX/lib/systemd/system, pointing at this
# prefix's binary); with the prefix /usr and DESTDIR, everything lands under
# DESTDIR, the settings in its /etc as a system package has them.
#   install-prefix.sh BUILD_FOLDER
set -u
build=${1:?usage: install-prefix.sh BUILD_FOLDER}
work=$(mktemp -d "${TMPDIR:-/tmp}/frgcat-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# install ROOT PREFIX [DESTDIR]: every installed path under ROOT, the files a
# user needs there, and the unit naming PREFIX's binary and settings file.
install_into() {
  local root=$1 prefix=$2 destdir=${3:-} etc
  if ! DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" > "$work/log" 2>&1; then
    fail "cmake --install --prefix $prefix${destdir:+ with DESTDIR} failed:"; sed 's/^/  /' "$work/log"; return
  fi
  # The manifest names what was installed, without DESTDIR: each of them,
  # and nothing else, is under ROOT.
  local outside listed found
  outside=$(sed "s|^|$destdir|" "$build/install_manifest.txt" | grep -v "^$root/")
  [ -z "$outside" ] || fail "--prefix $prefix wrote outside $root: $(echo $outside)"
  listed=$(sed "s|^|$destdir|" "$build/install_manifest.txt" | sort)
  found=$(find "$root" -type f | sort)
  [ "$listed" = "$found" ] || fail "--prefix $prefix: the files under $root are not the ones installed"
  [ "$prefix" = /usr ] && etc=/etc || etc=$prefix/etc
  for file in "$prefix/bin/frgcat" "$prefix/bin/frgcat-sim" "$prefix/share/man/man1/frgcat.1.gz" \
              "$prefix/share/doc/frgcat/README.md" "$prefix/lib/systemd/system/frgcat.service" "$etc/default/frgcat"; do
    [ -e "$destdir$file" ] || fail "--prefix $prefix: $destdir$file not installed"
  done
  local unit=$destdir$prefix/lib/systemd/system/frgcat.service
  grep -qx "ExecStart=$prefix/bin/frgcat --serve" "$unit" || fail "--prefix $prefix: the unit does not run $prefix/bin/frgcat"
  grep -qx "EnvironmentFile=-$etc/default/frgcat" "$unit" || fail "--prefix $prefix: the unit does not read $etc/default/frgcat"
  echo "ok   --prefix $prefix${destdir:+ DESTDIR=$destdir}: $(wc -l < "$build/install_manifest.txt") files, all under $root"
}

mkdir -p "$work/home"
[ "$(id -u)" -eq 0 ] && echo "note: run as root here; .ci/run runs it again as an ordinary user"
install_into "$work/home/.local" "$work/home/.local"
install_into "$work/stage" /usr "$work/stage"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
