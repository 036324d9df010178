#!/usr/bin/env bash
# Runs the program's page against the local stand-in of Zarn's services (tools/zarn-standin), with
# a data folder of its own. HOST is the test build's orvane_standin_host. A started sign-in counts
# as finished in the browser at once; its page is printed, not opened.
set -euo pipefail
host=$1
data=${2:-build/standin-data}
mkdir -p "$data"
coproc standin { exec node "$(dirname "$0")/zarn-standin/server.mjs" --auto-sign-in; }
read -r -t 20 ready port control ca <&"${standin[0]}"
[[ $ready == READY ]] || { echo "the stand-in did not start" >&2; exit 1; }
echo "stand-in on 127.0.0.1:$port, its control on 127.0.0.1:$control"
XDG_DATA_HOME=$(realpath "$data") "$host" "$port" "$ca"
