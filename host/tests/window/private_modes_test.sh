#!/usr/bin/env bash
# The program's first start under umask 000, under the caller's X display: whatever the umask,
# everything it creates is private to the user. PROGRAM is the shipped program; the product's
# name, version and identifier come from the build settings (ORVANE_PRODUCT_NAME, ORVANE_VERSION,
# ORVANE_IDENTIFIER). Every wait is bounded.
set -uo pipefail
program=$1
title="$ORVANE_PRODUCT_NAME v$ORVANE_VERSION — Manual refresh"
id=$ORVANE_IDENTIFIER
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Folders a desktop session already has, with the usual rights; the program creates what is below.
mkdir -p "$work/data" "$work/cache" "$work/run"
chmod 755 "$work/data" "$work/cache"
chmod 700 "$work/run"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(umask 000 && exec "$program") >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 300); do
  xwininfo -root -tree | grep -qF "\"$title\"" && [[ -S "$XDG_RUNTIME_DIR/$id-siw.sock" ]] && break
  sleep 0.1
done
xwininfo -root -tree | grep -qF "\"$title\"" || fail "no window titled $title: $(cat "$work/err")"
# The page has loaded and the web view has written its own files by now.
sleep 2
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { fail "still running after TERM"; kill -9 "$pid"; }
wait "$pid" 2>/dev/null

mode() { stat -c %a "$1" 2>/dev/null || echo missing; }
expect_mode() { [[ $(mode "$1") == "$2" ]] || fail "${1#"$work"/} has mode $(mode "$1"), expected $2"; }
expect_mode "$XDG_DATA_HOME/$id" 700
expect_mode "$XDG_DATA_HOME/$id/orvane.sqlite" 600
expect_mode "$XDG_DATA_HOME/$id-webview" 700
expect_mode "$XDG_CACHE_HOME/$id-webview" 700
expect_mode "$XDG_RUNTIME_DIR/$id-sim.lock" 600
expect_mode "$XDG_RUNTIME_DIR/$id-siw.sock" 600

# Everything else it created lies inside one of those folders, or is itself closed to others.
private_folders=("$XDG_DATA_HOME/$id" "$XDG_DATA_HOME/$id-webview" "$XDG_CACHE_HOME/$id-webview")
while IFS= read -r -d '' entry; do
  inside=0
  for folder in "${private_folders[@]}"; do [[ $entry == "$folder"/* ]] && inside=1; done
  (( inside )) && continue
  (( (8#$(mode "$entry") & 8#077) == 0 )) || fail "${entry#"$work"/} is open to others (mode $(mode "$entry"))"
done < <(find "$work/data" "$work/cache" "$work/run" -mindepth 1 -print0)
echo "created:"
find "$work/data" "$work/cache" "$work/run" -mindepth 1 -maxdepth 2 -printf '  %m %P\n'

exit $failed
