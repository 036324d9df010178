#!/usr/bin/env bash
# Times the embedding step on a synthetic page build of about 15 MB (a 3.6 MB script, an 8 MB
# source map, a 1.4 MB picture and 360 small pictures) and prints the figures.
#   host/tools/pack_assets_benchmark.sh PATH/TO/pack_assets
set -euo pipefail
pack_assets=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/page/assets" "$work/page/items"
script_lines() { seq 1 "$1" | awk '{ printf "export const value_%d = \"%x-%d\";\n", $1, $1 * 2654435761 % 4294967296, $1 % 97 }'; }
script_lines 90000 >"$work/page/assets/orvane-bench.js"
script_lines 200000 >"$work/page/assets/orvane-bench.js.map"
head -c 1430000 /dev/urandom >"$work/page/logo2.png"
for i in $(seq 360); do head -c 4000 /dev/urandom >"$work/page/items/item$i.png"; done
input=$(du -sb "$work/page" | cut -f1)
start=$(date +%s%N)
"$pack_assets" blob "$work/blob.bin" "$work/page"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
output=$(stat -c %s "$work/blob.bin")
echo "files: $(find "$work/page" -type f | wc -l), input: $input bytes, blob: $output bytes, time: $elapsed ms on $(nproc) cores"
