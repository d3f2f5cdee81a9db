#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# make help names every target the make files declare, each on one line.
#   make-help.sh SOURCE_FOLDER
set -u
source=${1:?usage: make-help.sh SOURCE_FOLDER}
shown=$(make -s --no-print-directory -C "$source" help) || { echo "FAIL make help failed"; exit 1; }
targets=$(sed -n 's/^\.PHONY: *//p' "$source/Makefile" "$source"/mk/*.mk | tr ' ' '\n' | grep -v -x -e '' -e all -e build | sort -u)
[ "$(echo "$targets" | wc -l)" -gt 10 ] || { echo "FAIL almost no targets found: $(echo $targets)"; exit 1; }
missing=0
for target in $targets; do
  if ! printf '%s\n' "$shown" | grep -q "^make $target  "; then
    echo "FAIL make help has no line for $target: add \"#   make $target   what it does\" to the comments at the top of its make file"
    missing=$((missing + 1))
  fi
done
[ "$missing" -eq 0 ] || exit 1
echo "ok   make help names all $(echo "$targets" | wc -l) targets: $(echo $targets)"
