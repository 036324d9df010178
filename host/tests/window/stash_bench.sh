#!/usr/bin/env bash
# The full-stash benchmark: for each count, the program's own page in the real window, on fresh data
# folders, imports a snapshot file of that many items and works it (web/tests/window/program/
# stash-bench.ts); the driver's figures are printed with the machine's load. HOST is the test build
# with the page driver. Every wait is bounded.
set -uo pipefail
host=$1 driver=$2 screenshot_tool=$3 pictures=$4
shift 4
# The import, the page's steps and a price check of every item, given up after 10 minutes.
report_wait_s=1200
source "$(dirname "$0")/window_session.sh"
mkdir -p "$pictures"
export LANG=C.UTF-8 LANGUAGE=en
failed=0

for count in "$@"; do
  road="stash-$count"
  export XDG_DATA_HOME="$work/$road/data" XDG_CACHE_HOME="$work/$road/cache"
  out="$work/out.$road"
  echo "$road: load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
  "$host" "$driver" "$road" "$screenshot_tool" "$pictures" >"$out" 2>"$work/err.$road" &
  pid=$!
  for _ in $(seq $((report_wait_s * 10))); do
    grep -q '^REPORT ' "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  report=$(grep '^REPORT ' "$out" | sed 's/^REPORT //')
  close_window "$pid"
  if [[ -z $report ]]; then
    echo "$road: no report"
    tail -n 20 "$work/err.$road"
    failed=1
    continue
  fi
  # The figures, then any failure; node answers non-zero when the road failed.
  node -e 'const r = JSON.parse(process.argv[1]); for (const line of [...r.figures, ...r.failures]) console.log(line); process.exit(r.failures.length > 0 ? 1 : 0)' "$report" || failed=1
  grep '^screenshot: ' "$out"
  echo "$road: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
done
exit $failed
