#!/usr/bin/env bash
# Drives the real window under the caller's X display: WINDOW_HOST is the program with the test
# page, PROGRAM the shipped program; the product's name, version and identifier come from the build
# settings (ORVANE_PRODUCT_NAME, ORVANE_VERSION, ORVANE_IDENTIFIER). Every wait is bounded.
set -uo pipefail
window_host=$1
program=$2
title="$ORVANE_PRODUCT_NAME v$ORVANE_VERSION — Manual refresh"
identifier=$ORVANE_IDENTIFIER
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# How long a launch may take to report, and a program to end: what only a hang exceeds.
report_wait_s=120
hang_limit_s=60

# A second launch while the window is open hands over and ends with status 0, without a window of
# its own and without touching the ledger. Only a hang meets the limit: a busy machine takes seconds
# just to start the program.
second_launch() {
  local ledger="$XDG_DATA_HOME/$identifier/orvane.sqlite" before after status
  before=$(stat -c '%Y %s' "$ledger"*)
  timeout "$hang_limit_s" "$program" --from-second-launch >/dev/null 2>"$work/second.err"
  status=$?
  after=$(stat -c '%Y %s' "$ledger"*)
  [[ $status -eq 0 ]] || fail "second launch ended with status $status: $(cat "$work/second.err")"
  [[ $before == "$after" ]] || fail "second launch touched the ledger"
  [[ $(xwininfo -root -tree | grep -cF "\"$title\"") -eq 1 ]] || fail "second launch changed the windows"
  xwininfo -root -tree | grep -F "\"$title\"" | grep -q "1100x760" || fail "first window lost"
}

# One launch of the test page: waits for its report, checks the window; then closes it while a
# task is still running and waits for the exit ("crash" kills it instead, leaving lock and socket).
launch() {
  local out="$work/out.$1"
  "$window_host" >"$out" 2>"$work/err.$1" &
  local pid=$!
  for _ in $(seq $((report_wait_s * 10))); do
    grep -q '^REPORT ' "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep '^REPORT ' "$out" || fail "launch $1: no report; it printed: $(head -n 20 "$work/err.$1")"
  grep -q "^REPORT {\"failures\":\[\],\"stored\":$2}" "$out" || fail "launch $1 report"
  if [[ $1 == first ]]; then
    local windows id
    windows=$(xwininfo -root -tree | grep -F "\"$title\"")
    [[ $(grep -c . <<<"$windows") -eq 1 ]] || fail "expected one window titled $title"
    id=$(awk '{print $1}' <<<"$windows")
    grep -q ' 1100x760+' <<<"$windows" || fail "inner size: $windows"
    xprop -id "$id" WM_NORMAL_HINTS | grep -q 'minimum size: 480 by 500' || fail "minimum size"
    xprop -id "$id" _NET_WM_ICON | grep -q 'Icon (16 x 16)' || fail "default icon"
    second_launch
  fi
  if [[ $1 == crash ]]; then
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    [[ -S "$XDG_RUNTIME_DIR/$identifier-siw.sock" ]] || fail "no stale socket after the crash"
    return
  fi
  kill -USR2 "$pid"
  # Closing ends the process, although a task is still running (which never ends).
  for _ in $(seq $((hang_limit_s * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "launch $1 still running after close"; kill -9 "$pid"; }
  wait "$pid"
  local status=$?
  [[ $status -eq 0 ]] || fail "launch $1 ended with status $status; it printed: $(head -n 20 "$work/err.$1")"
}

launch first null
launch crash '"kept"'
launch after-crash '"kept"'
[[ -d "$XDG_DATA_HOME/$identifier" ]] || fail "data folder missing"
[[ $(stat -c %a "$XDG_DATA_HOME/$identifier") == 700 ]] || fail "data folder mode"
# The folder holds the ledger file (with its journal) and nothing else; the web view keeps its own.
[[ -f "$XDG_DATA_HOME/$identifier/orvane.sqlite" ]] || fail "ledger file missing"
[[ -z $(ls -A "$XDG_DATA_HOME/$identifier" | grep -v '^orvane\.sqlite') ]] || fail "the data folder holds more than the ledger"

# A data folder that cannot be created stops start-up before any window.
touch "$work/file"
XDG_DATA_HOME="$work/file" timeout "$hang_limit_s" "$program" >/dev/null 2>"$work/setup.err"
status=$?
[[ $status -ne 0 && $status -ne 124 ]] || fail "setup failure status $status"
grep -qx 'Failed to setup app: error encountered during setup hook: Not a directory (os error 20)' "$work/setup.err" ||
  fail "setup failure message: $(cat "$work/setup.err")"

# Without a display the application cannot be built: the framework's stop message, no window.
env -u DISPLAY timeout "$hang_limit_s" "$program" >/dev/null 2>"$work/display.err"
status=$?
[[ $status -ne 0 && $status -ne 124 ]] || fail "no-display status $status"
grep -qx 'error while running local Orvane: cannot open a display' "$work/display.err" ||
  fail "no-display message: $(cat "$work/display.err")"

exit $failed
