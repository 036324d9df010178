#!/usr/bin/env bash
# Runs a test page in the real window over a fresh host store and checks its report against the
# expected one. Given a picture path and the screenshot tool (window/gtk/window_screenshot_gtk.cpp), it also saves
# a picture of the screen once the page has reported, and checks that the page was painted. Every
# wait is bounded.
set -uo pipefail
window_host=$1
expected=$2
screenshot=${3:-}
screenshot_tool=${4:-}
source "$(dirname "$0")/window_session.sh"

"$window_host" >"$work/out" 2>"$work/err" &
pid=$!
# Long enough for a page's checks on a busy machine; only a hang waits it out.
for _ in $(seq 1200); do grep -q '^REPORT ' "$work/out" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
report=$(grep '^REPORT ' "$work/out")
if [[ -n $screenshot && -n $report ]]; then
  # The report goes out after the page's last change.
  mkdir -p "$(dirname "$screenshot")"
  take_picture "$screenshot"
fi
close_window "$pid"
echo "${report:-no report}"
[[ $report == "$expected" && $painted == ok ]]
