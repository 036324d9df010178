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
# A painted page holds many colours (text, borders, gradients); a blank window a handful.
min_colours=200
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work"
mkdir -p "$XDG_RUNTIME_DIR" "$folder" && chmod 700 "$XDG_RUNTIME_DIR"
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1

"$window_host" >"$work/out" 2>"$work/err" &
pid=$!
taken=0
painted=ok
for _ in $(seq 1800); do
  grep -q '^REPORT ' "$work/out" && break
  shots=$(grep -c '^SHOT ' "$work/out")
  if (( shots > taken )); then
    name=$(grep '^SHOT ' "$work/out" | sed -n "$((taken + 1))p" | sed -E 's/^SHOT \{"name":"([A-Za-z0-9_-]+)"\}$/\1/')
    # Give the window a moment to paint the page's last change.
    sleep 1
    colours=$(timeout 20 "$screenshot_tool" "$folder/$name.png" | awk '{print $1}')
    echo "screenshot: $folder/$name.png (${colours:-no} colours)"
    (( ${colours:-0} >= min_colours )) || painted=blank
    taken=$((taken + 1))
    touch "$work/shot-taken"
  fi
  sleep 0.1
done
report=$(grep '^REPORT ' "$work/out")
kill -USR1 "$pid" 2>/dev/null
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
wait "$pid" 2>/dev/null
echo "${report:-no report} after $taken pictures"
[[ $report == "$expected" && $painted == ok && $taken -gt 0 ]]
