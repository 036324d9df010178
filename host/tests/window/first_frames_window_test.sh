#!/usr/bin/env bash
# The window's first frames: from its first appearance until the page paints, wherever anything is
# painted in the window it is the page's background colour, and nothing else. The test host's web
# process is held (stopped) as soon as it exists, so that the window is seen before its web view has
# a frame of the page; let go, it loads the test page, which paints nothing of its own until its
# picture is taken (what the web view shows under a page), then a block of its own, which the last
# picture must show. Once with each of WebKit's renderers; every wait is bounded.
set -uo pipefail
window_host=$1
screenshot_tool=$2
background=$3
folder=$4
source "$(dirname "$0")/window_session.sh"
title="$ORVANE_PRODUCT_NAME v$ORVANE_VERSION — Manual refresh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
rm -rf "$folder" && mkdir -p "$folder"

# How long the host may take to start its web process, and the page to ask for its pictures.
start_wait_s=60
page_wait_s=120
# A column of the window's area painted in the page's colour: the sum of its pixels' RGB bytes.
colour_sum=$((16#${background:1:2} + 16#${background:3:2} + 16#${background:5:2}))

# shoot FILE: a picture of the screen; sets seen to what the window's area holds: "colour" (the page's
# background colour in every column), "unpainted" (nothing painted yet, the X server's black, in
# some columns and the colour in the others) or "other" (anything else, or no picture).
shoot() {
  local columns
  columns=$(timeout 20 "$screenshot_tool" "$1" "$left" "$top" "$width" "$height" | awk '{print $4}')
  seen=other
  [[ -n $columns ]] && seen=$(awk -v RS=, -v full=$((height * colour_sum)) '
    { if ($1 + 0 == full) colour++; else if ($1 + 0 == 0) unpainted++; else other++ }
    END { print other ? "other" : unpainted ? "unpainted" : "colour" }' <<<"$columns")
  echo "screenshot: $1 ($seen)"
}

# shoot_dark FILE: shoot, and fail when the window's area holds anything but the colour or nothing.
shoot_dark() {
  shoot "$1"
  [[ $seen != other ]] || fail "$1 holds more than the page's background colour $background"
}

# launch NAME [COMMAND...]: one launch of the test host (through COMMAND); its pictures are named
# after NAME.
launch() {
  local name=$1 out="$work/out.$1" web="" id="" n=0 until
  rm -f "$work/shot-taken"
  "${@:2}" "$window_host" >"$out" 2>"$work/err.$name" &
  local pid=$!
  # The web process is held before it can have painted: it has to start, load the page and lay it
  # out first.
  until=$((SECONDS + start_wait_s))
  while [[ -z $web ]] && ((SECONDS < until)) && kill -0 "$pid" 2>/dev/null; do
    web=$(pgrep -P "$pid" -f WebKitWebProcess)
    [[ -n $web ]] && kill -STOP $web
    [[ -n $web ]] || sleep 0.01
  done
  [[ -n $web ]] || { fail "$name: no web process; the host printed: $(head -n 20 "$work/err.$name")"; close_window "$pid"; return; }

  until=$((SECONDS + paint_wait_s))
  while [[ -z $id ]] && ((SECONDS < until)); do
    id=$(xwininfo -root -tree | grep -F "\"$title\"" | awk 'NR == 1 {print $1}')
    [[ -n $id ]] && xwininfo -id "$id" | grep -q 'Map State: IsViewable' || { id=""; sleep 0.05; }
  done
  [[ -n $id ]] || { fail "$name: no window"; kill -CONT $web; close_window "$pid"; return; }
  local geometry
  geometry=$(xwininfo -id "$id")
  left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
  top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
  width=$(awk '/Width:/ {print $2}' <<<"$geometry")
  height=$(awk '/Height:/ {print $2}' <<<"$geometry")

  # The window without a frame of its web view, until it is painted all over.
  seen=unpainted
  while [[ $seen == unpainted ]] && ((SECONDS < until)); do shoot_dark "$folder/$name-held-web-process-$((++n)).png"; done
  [[ $seen == colour ]] || fail "$name: the window held $seen while its web process was held"
  kill -CONT $web

  # The page loads and waits for its first picture; every picture until then is checked too.
  until=$((SECONDS + page_wait_s))
  while ! grep -q '^SHOT {"name":"held"}' "$out" && ((SECONDS < until)) && kill -0 "$pid" 2>/dev/null; do
    shoot_dark "$folder/$name-loading-$((++n)).png"
  done
  if grep -q '^SHOT {"name":"held"}' "$out"; then
    shoot_dark "$folder/$name-page-painting-nothing.png"
    [[ $seen == colour ]] || fail "$name: the page that paints nothing showed $seen"
    touch "$work/shot-taken"
  else
    fail "$name: the page did not ask for its picture; the host printed: $(head -n 20 "$work/err.$name")"
  fi

  # The page's own block: the pictures show what the page paints.
  while ! grep -q '^SHOT {"name":"painted"}' "$out" && ((SECONDS < until)) && kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
  done
  if grep -q '^SHOT {"name":"painted"}' "$out"; then
    shoot "$folder/$name-page-painted.png"
    [[ $seen == other ]] || fail "$name: the page's block is not in the picture ($seen)"
    touch "$work/shot-taken"
  else
    fail "$name: the page did not paint its block"
  fi
  while ! grep -q '^REPORT ' "$out" && ((SECONDS < until)) && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  grep -q '^REPORT {"failures":\[\]}' "$out" || fail "$name report: $(grep '^REPORT ' "$out")"
  close_window "$pid"
}

# The shipped program's renderer, then the one the other window tests use.
launch dmabuf env -u WEBKIT_DISABLE_DMABUF_RENDERER
launch shared-memory
exit $failed
