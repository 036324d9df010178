#!/usr/bin/env bash
# Runs roads of the program's own page in the real window, one launch each, in order, on one fresh
# set of data folders (so a later road meets what the earlier left, as after a restart). HOST is the
# test build with the page driver; each launch waits for the driver's report, then closes the window
# as its close button would. Every wait is bounded.
set -uo pipefail
host=$1 driver=$2 screenshot_tool=$3 pictures=$4
shift 4
# The longest road waits out several 30-second lane cooldowns and one lost answer.
report_wait_s=240
source "$(dirname "$0")/window_session.sh"
mkdir -p "$pictures"
export LANG=C.UTF-8 LANGUAGE=en
failed=0

for road in "$@"; do
  out="$work/out.$road"
  started=$(date +%s)
  "$host" "$driver" "$road" "$screenshot_tool" "$pictures" >"$out" 2>"$work/err.$road" &
  pid=$!
  for _ in $(seq $((report_wait_s * 10))); do
    grep -q '^REPORT ' "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  report=$(grep '^REPORT ' "$out")
  echo "$road ($(($(date +%s) - started)) s): ${report:-no report}"
  grep '^screenshot: ' "$out"
  close_window "$pid"
  if [[ $report != 'REPORT {"failures":[]}' ]]; then
    failed=1
    tail -n 20 "$work/err.$road"
  fi
done
exit $failed
