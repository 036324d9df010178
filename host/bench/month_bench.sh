#!/usr/bin/env bash
# The month benchmark: starts the program (the test build with the page driver, built like the
# shipped program) in the real window on fresh data folders, one launch per ledger, and prints side
# by side how long the user's steps take, how many whole-ledger loads and saves each makes, the peak
# memory of all the program's processes and what the host wrote to disk. The ledgers are seeded
# with the store's own save before each launch. MONTH_EARLIER="HOST DRIVER", an earlier tree's test
# host and page driver, launches that program too on each ledger, right after this one, and prints
# its figures beside. Not a test: it prints figures. Every wait is bounded.
# Usage: month_bench.sh HOST DRIVER SEED_TOOL LEDGER_FOLDER SCREENSHOT_TOOL PICTURE_FOLDER
set -uo pipefail
host=$1 driver=$2 seed=$3 ledgers=$4 screenshot_tool=$5 pictures=$6
# The day-365 ledger's start and check take minutes on a busy machine before the page's fixes.
report_wait_s=1200
source "$(dirname "$0")/../tests/window/window_session.sh"
mkdir -p "$pictures"
export LANG=C.UTF-8 LANGUAGE=en
identifier=$(node -p 'JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).identifier' "$(dirname "$0")/../../config/build-settings.json")
key=$(cat "$ledgers/key.txt")

# The process and its descendants, one id a line.
process_tree() {
  echo "$1"
  local child
  for child in $(pgrep -P "$1"); do process_tree "$child"; done
}

# Sum of the peak resident sizes (VmHWM) of the tree in KiB, then each process's name and peak in
# MiB; the stand-in (node) is the test host's, not the program's.
peak_memory() {
  local pid total=0 kib name parts=()
  for pid in $(process_tree "$1"); do
    name=$(cat "/proc/$pid/comm" 2>/dev/null)
    [[ $name == node ]] && continue
    kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || continue
    [[ -n $kib ]] || continue
    total=$((total + kib))
    parts+=("$name $((kib / 1024))")
  done
  echo "$total ${parts[*]}"
}

# run LEDGER ROAD COLUMN HOST DRIVER: one launch of HOST with DRIVER on a fresh data folder seeded
# with LEDGER (none for "empty"), its figures kept under COLUMN.
run() {
  local ledger=$1 road=$2 column=$3 program=$4 road_driver=$5 out="$work/out.$3" folder="$XDG_DATA_HOME/$identifier"
  rm -rf "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  mkdir -p -m 700 "$XDG_DATA_HOME" "$folder"
  if [[ $ledger != empty ]]; then
    "$seed" "$folder/orvane.sqlite" "$key" "$ledgers/$ledger.json" >/dev/null || return 1
  fi
  mkdir -p "$pictures/$column"
  "$program" "$road_driver" "$road" "$screenshot_tool" "$pictures/$column" >"$out" 2>"$work/err.$column" &
  local pid=$!
  for _ in $(seq $((report_wait_s * 10))); do
    grep -q '^REPORT ' "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  local memory written started
  memory=$(peak_memory "$pid")
  # The test host's stand-in of Zarn's services starts first; the program's start is timed from then.
  started=$(awk '/^STARTED / {print $2; exit}' "$out")
  written=$(awk '/^write_bytes:/ {print $2}' "/proc/$pid/io" 2>/dev/null)
  close_window "$pid"
  local report
  report=$(grep '^REPORT ' "$out" | sed 's/^REPORT //')
  [[ -n $report ]] || { echo "$column: no report"; tail -n 20 "$work/err.$column"; report='{"failures":["no report"]}'; }
  echo "$column ${started:-0} ${written:-0} $memory" >>"$work/memory"
  echo "$report" >"$work/report.$column"
}

# MONTH_LEDGERS picks some of the ledgers, in the order given.
read -r -a ledger_list <<<"${MONTH_LEDGERS:-empty samples day-30 day-365 stash-1000}"
read -r -a earlier <<<"${MONTH_EARLIER:-}"
if [[ ${#earlier[@]} -ne 0 && ${#earlier[@]} -ne 2 ]]; then
  echo "MONTH_EARLIER is the earlier tree's HOST and DRIVER" >&2
  exit 2
fi
columns=()
for ledger in "${ledger_list[@]}"; do
  case $ledger in
    empty) road=month-start ;;
    stash-1000) road=month-full-stash ;;
    *) road=month ;;
  esac
  echo "running $ledger ($road) …" >&2
  run "$ledger" "$road" "$ledger" "$host" "$driver"
  columns+=("$ledger")
  if [[ ${#earlier[@]} -eq 2 ]]; then
    echo "running $ledger ($road) on the earlier tree …" >&2
    run "$ledger" "$road" "$ledger@earlier" "${earlier[0]}" "${earlier[1]}"
    columns+=("$ledger@earlier")
  fi
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
node "$(dirname "$0")/month_table.mjs" "$work" "$ledgers" "${columns[@]}"
