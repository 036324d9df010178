#!/usr/bin/env bash
# Runs a test page that asks for several pictures in the real window over a fresh host store: for
# each SHOT line it saves a picture of the screen under the given folder, named by the shot, checks
# that the page was painted, and lets the page go on; at the end it checks the page's report against
# the expected one. Every wait is bounded.
set -uo pipefail
window_host=$1
expected=$2
folder=$3
screenshot_tool=$4
source "$(dirname "$0")/window_session.sh"
mkdir -p "$folder"

"$window_host" >"$work/out" 2>"$work/err" &
pid=$!
taken=0
for _ in $(seq 1800); do
  grep -q '^REPORT ' "$work/out" && break
  shots=$(grep -c '^SHOT ' "$work/out")
  if (( shots > taken )); then
    name=$(grep '^SHOT ' "$work/out" | sed -n "$((taken + 1))p" | sed -E 's/^SHOT \{"name":"([A-Za-z0-9_-]+)"\}$/\1/')
    take_picture "$folder/$name.png"
    taken=$((taken + 1))
    touch "$work/shot-taken"
  fi
  sleep 0.1
done
report=$(grep '^REPORT ' "$work/out")
close_window "$pid"
echo "${report:-no report} after $taken pictures"
[[ $report == "$expected" && $painted == ok && $taken -gt 0 ]]
