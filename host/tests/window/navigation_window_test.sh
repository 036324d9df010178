#!/usr/bin/env bash
# Runs the navigation test page in the real window beside a loopback HTTP server of the test's own,
# whose page the test page tries to take the window to. The report must come from the application's
# page, and the server must have received nothing. Every wait is bounded.
set -uo pipefail
window_host=$1
source "$(dirname "$0")/window_session.sh"

# Answers every request with a page of its own and writes down each one it received.
touch "$work/requests"
node -e '
  const http = require("node:http");
  const fs = require("node:fs");
  const server = http.createServer((request, response) => {
    fs.appendFileSync(process.argv[1], `${request.method} ${request.url}\n`);
    response.writeHead(200, { "Content-Type": "text/html" });
    response.end("<!doctype html><title>foreign</title><p>a foreign page</p>");
  });
  server.listen(0, "127.0.0.1", () => console.log(server.address().port));
' "$work/requests" >"$work/port" 2>"$work/server.err" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.1; done
[[ -s $work/port ]] || { echo "the loopback server did not start: $(cat "$work/server.err")"; exit 1; }
export ORVANE_FOREIGN_PAGE="http://127.0.0.1:$(cat "$work/port")/evil.html"

"$window_host" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 600); do
  grep -q '^REPORT ' "$work/out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
report=$(grep '^REPORT ' "$work/out")
close_window "$pid"
echo "${report:-no report}"
requests=$(cat "$work/requests")
[[ -z $requests ]] || echo "the loopback server received: $requests"
[[ $report == 'REPORT {"failures":[]}' && -z $requests ]]
