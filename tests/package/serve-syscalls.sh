#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# frgcat --serve under the service's system-call filter: a server that a
# filter would stop must fail here, not at a station. The server runs under
# strace against frgcat-sim through its life (start, clients' commands, the
# dial followed, the receiver unplugged and back, SIGTERM), and every call it
# made must be one that frgcat.service's SystemCallFilter lines let through,
# as systemd-analyze syscall-filter expands their groups. With "web", the
# page's front serves too (a settings file may turn it on) and a page is fetched.
#   serve-syscalls.sh FRGCAT FRGCAT_SIM UNIT_TEMPLATE [web]
set -u
frgcat=${1:?usage: serve-syscalls.sh FRGCAT FRGCAT_SIM UNIT_TEMPLATE}
sim=${2:?}
unit=${3:?}
web=${4:-}
skip() { echo "serve-syscalls: Skipped"; echo "$*"; echo "[  SKIPPED ] serve-syscalls"; exit 77; }
# The service runs the build without the sanitizers, whose runtime makes
# calls of its own, and LeakSanitizer stops a program traced with ptrace.
[ -z "${FRGCAT_SANITIZED:-}" ] || skip "the sanitizers' runtime cannot run under strace, and the service runs the build without it"
for tool in strace systemd-analyze; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here (ptrace not permitted)"
work=$(mktemp -d "${TMPDIR:-/tmp}/frgcat-syscalls.XXXXXX")
pids=()
# strace only detaches when it is killed: frgcat under it is ended by its own pid.
cleanup() {
  for pid in "${pids[@]}"; do
    for child in $(ps --ppid "$pid" -o pid= 2>/dev/null); do kill "$child" 2>/dev/null; done
    kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "FAIL $*"; [ -s "$work/serve.log" ] && sed 's/^/  serve: /' "$work/serve.log"; exit 1; }

# The names a group stands for, its own groups expanded.
expand() {
  local item
  for item in "$@"; do
    case "$item" in
      @*) systemd-analyze syscall-filter --no-pager "$item" | sed '1d; s/^ *//; /^#/d; /^$/d' |
            while read -r member; do expand "$member"; done ;;
      *) echo "$item" ;;
    esac
  done
}
# The filter as systemd builds it: the first list allows, a ~ list takes away.
allowed=$(
  grep '^SystemCallFilter=' "$unit" | sed 's/^SystemCallFilter=//' | {
    set -f
    sets=()
    while read -r line; do sets+=("$line"); done
    allow=$(expand ${sets[0]} | sort -u)
    for list in "${sets[@]:1}"; do
      case "$list" in
        "~"*) deny=$(expand ${list#\~} | sort -u); allow=$(comm -23 <(echo "$allow") <(echo "$deny")) ;;
        *) allow=$(sort -u <(echo "$allow") <(expand $list)) ;;
      esac
    done
    echo "$allow"
  })
[ "$(echo "$allowed" | wc -l)" -gt 100 ] || die "the unit's filter expanded to almost nothing: $(echo $allowed)"

start_sim() {
  "$sim" --link "$work/frg" --fast > /dev/null 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  for _ in $(seq 100); do [ -e "$work/frg" ] && return; sleep 0.05; done
  die "frgcat-sim made no link"
}
wait_log() {
  for _ in $(seq 400); do grep -Eq "$1" "$work/serve.log" 2>/dev/null && return; sleep 0.05; done
  die "the server never said \"$1\""
}
# One command line to the server and its first reply line.
ask() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || die "cannot connect to 127.0.0.1:$port"
  printf '%s\n' "$1" >&3
  local reply=""
  read -r -t 10 reply <&3
  exec 3<&-
  echo "$reply"
}

start_sim
for attempt in 1 2 3 4 5; do
  port=$((20000 + (RANDOM % 30000)))
  page=()
  [ "$web" = web ] && page=(--web "127.0.0.1:$((port + 1))")
  # The page's token where the service keeps it.
  STATE_DIRECTORY="$work" strace -f -qq -o "$work/calls" "$frgcat" --serve --port "$work/frg" \
    --listen "127.0.0.1:$port" "${page[@]}" --follow 200 --trace "$work/trace" 2> "$work/serve.log" &
  server=$!
  for _ in $(seq 100); do
    grep -q 'started; listening' "$work/serve.log" 2>/dev/null && break 2
    kill -0 "$server" 2>/dev/null || continue 2
    sleep 0.05
  done
done
pids+=("$server")
wait_log "port .*frg.* opened"

[ "$(ask 'F 7050000')" = "RPRT 0" ] || die "F 7050000 was not taken"
[ "$(ask 'f')" = "7050000" ] || die "f did not read back 7050000"
for command in 'M AM 2400' 'm' 'l RAWSTR' 'u LOCK' 'U LOCK 1' 'U LOCK 0' 'e' '\dump_state' 'v'; do
  [ -n "$(ask "$command")" ] || die "no reply to $command"
done
sleep 0.5   # the dial followed a few times

if [ "$web" = web ]; then
  token=$(sed -n 's/.*page at http:[^?]*?token=\([0-9a-f]*\).*/\1/p' "$work/serve.log")
  [ -n "$token" ] || die "the server gave no page address"
  exec 4<>"/dev/tcp/127.0.0.1/$((port + 1))" || die "cannot connect to the page"
  printf 'GET /?token=%s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$token" "$((port + 1))" >&4
  status_line=""
  read -r -t 10 status_line <&4
  exec 4<&-
  [ "${status_line%$'\r'}" = "HTTP/1.1 200 OK" ] || die "the page was not served: $status_line"
fi

# The receiver unplugged, then back: the port closed and opened again.
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null
# Asked until the line is found gone (a reading may still be fresh enough to
# serve), however slow a loaded machine makes the traced server.
for _ in $(seq 100); do
  grep -q "receiver lost" "$work/serve.log" && break
  ask 'f' > /dev/null
  sleep 0.2
done
wait_log "receiver lost"
rm -f "$work/frg"
start_sim
for _ in $(seq 100); do [ "$(ask 'f')" = "7050000" ] || [ "$(ask 'f')" != "" ] && break; sleep 0.1; done
wait_log "the receiver answers again"

# SIGTERM to frgcat itself (strace would only detach on its own): strace
# ends with frgcat's exit status.
served=$(ps --ppid "$server" -o pid= | tr -d ' ')
[ -n "$served" ] || die "no frgcat under strace"
kill -TERM "$served"
wait "$server"; status=$?
[ "$status" -eq 0 ] || die "the server ended with exit status $status after SIGTERM"

used=$(sed -nE 's/^[0-9]+ +(<\.\.\. )?([a-z0-9_]+)[( ].*/\2/p' "$work/calls" | grep -v '^exited$' | sort -u)
[ "$(echo "$used" | wc -l)" -gt 10 ] || die "strace saw almost no calls: $(echo $used)"
outside=$(comm -23 <(echo "$used") <(echo "$allowed"))
if [ -n "$outside" ]; then
  echo "FAIL frgcat --serve made calls frgcat.service's SystemCallFilter refuses: $(echo $outside)"
  exit 1
fi
echo "ok   frgcat --serve${web:+ with the page} made $(echo "$used" | wc -l) distinct calls, all within frgcat.service's filter: $(echo $used)"
