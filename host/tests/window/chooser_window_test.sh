#!/usr/bin/env bash
# Opens the system's file chooser from a page's file input with a real click and chooses a file by
# pasting its path into the chooser as a person can, twice: first a path from the home folder, then
# the name of a file beside the first, in the folder the chooser opens in. The page must receive each
# file, and the program must print nothing on the terminal meanwhile (GTK's warnings among it).
# INPUT_TOOL is window/gtk/window_input_x11.cpp. Every wait is bounded.
set -uo pipefail
window_host=$1 input_tool=$2
source "$(dirname "$0")/window_session.sh"
export HOME="$work" LANG=C.UTF-8 LANGUAGE=en
# The chooser's title in this language (WebKit's own text).
chooser_title="Select File"
mkdir "$work/picks"
echo '{}' >"$work/picks/first.json"
echo '{}' >"$work/picks/second.json"
pasted=("~/picks/first.json" "./second.json")

"$window_host" >"$work/out" 2>"$work/err" &
pid=$!
# Before each choice the page asks for a picture; it gets the click instead.
for choice in "${!pasted[@]}"; do
  for _ in $(seq 600); do
    (($(grep -c '^SHOT ' "$work/out") > choice)) && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  (($(grep -c '^SHOT ' "$work/out") > choice)) || break
  touch "$work/shot-taken"
  # Without a window manager the window stands at the screen's corner; the page's label fills it.
  "$input_tool" click 200 200
  "$input_tool" paste "$chooser_title" "${pasted[choice]}" || break
done
for _ in $(seq 600); do grep -q '^REPORT ' "$work/out" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
report=$(grep '^REPORT ' "$work/out")
close_window "$pid"
echo "${report:-no report}"
failed=0
[[ $report == 'REPORT {"failures":[],"chosen":[["first.json"],["second.json"]]}' ]] || failed=1
if [[ -s $work/err ]]; then
  echo "the program printed on the terminal:"
  grep -v "^$" "$work/err" | head -n 20
  failed=1
fi
exit $failed
