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
# A painted page holds many colours (text, borders, gradients); a blank window a handful.
min_colours=200
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1

"$window_host" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 600); do grep -q '^REPORT ' "$work/out" && break; sleep 0.1; done
report=$(grep '^REPORT ' "$work/out")
painted=ok
if [[ -n $screenshot && -n $report ]]; then
  # The report goes out after the page's last change; give the window a moment to paint it.
  sleep 1
  mkdir -p "$(dirname "$screenshot")"
  colours=$(timeout 20 "$screenshot_tool" "$screenshot" | awk '{print $1}')
  echo "screenshot: $screenshot (${colours:-no} colours)"
  (( ${colours:-0} >= min_colours )) || painted=blank
fi
kill -USR1 "$pid" 2>/dev/null
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
wait "$pid" 2>/dev/null
echo "${report:-no report}"
[[ $report == "$expected" && $painted == ok ]]
