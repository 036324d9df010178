#!/usr/bin/env bash
# Runs roads of the program's own page in the real window, one launch each, in order, on one fresh
# set of data folders and one kept state of the stand-in (so a later road meets what the earlier
# left, as after a restart). HOST is the test build with the page driver; each launch waits for the
# driver's report, then closes the window as its close button would, or, when the road asks for it
# in its report, kills the program as a crash would. The roads named in
# ORVANE_SHIPPED_RENDERER_ROADS paint with WebKit's DMABUF renderer, which the shipped program
# paints with and the test session turns off: a fault of its painting shows with it alone. Every
# wait is bounded.
set -uo pipefail
host=$1 driver=$2 screenshot_tool=$3 pictures=$4
shift 4
# The longest road waits out several 30-second lane cooldowns and one lost answer; the check of a
# full stash after a crash takes minutes on a busy machine. The road's own waits are each bounded:
# this only ends a launch whose driver stopped.
report_wait_s=360
source "$(dirname "$0")/window_session.sh"
mkdir -p "$pictures"
export LANG=C.UTF-8 LANGUAGE=en ORVANE_STANDIN_STATE="$work/standin-state.json"
passed='REPORT {"failures":[]}'
killed='REPORT {"failures":[],"kill":true}'
failed=0

for road in "$@"; do
  out="$work/out.$road"
  started=$(date +%s)
  renderer=()
  [[ " ${ORVANE_SHIPPED_RENDERER_ROADS:-} " == *" $road "* ]] && renderer=(env -u WEBKIT_DISABLE_DMABUF_RENDERER)
  "${renderer[@]}" "$host" "$driver" "$road" "$screenshot_tool" "$pictures" >"$out" 2>"$work/err.$road" &
  pid=$!
  for _ in $(seq $((report_wait_s * 10))); do
    grep -q '^REPORT ' "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  report=$(grep '^REPORT ' "$out")
  # At once: the road asks for the kill while something it started is still under way.
  if [[ $report == "$killed" ]]; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
  else
    close_window "$pid"
  fi
  echo "$road ($(($(date +%s) - started)) s): ${report:-no report}"
  grep '^screenshot: ' "$out"
  if [[ $report != "$passed" && $report != "$killed" ]]; then
    failed=1
    tail -n 20 "$work/err.$road"
  fi
done
exit $failed
