# Sourced by the scripts that run a test host in the real window: a fresh, private set of data
# folders under $work (removed on exit, TMPDIR among them), the settings WebKitGTK needs on the
# private display, and the steps those scripts share. Every wait is bounded.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1

# A painted page holds many colours (text, borders, gradients); a blank window a handful.
min_colours=200
painted=ok

# How long a busy machine may take to paint a page on the screen.
paint_wait_s=30

# take_picture FILE: gives the window a moment to paint the page's last change, saves a picture of
# the screen to FILE with $screenshot_tool, again while it holds too few colours (a busy machine
# paints late) for up to $paint_wait_s seconds, and sets painted=blank when it still does.
take_picture() {
  local colours until=$((SECONDS + paint_wait_s))
  sleep 1
  while colours=$(timeout 20 "$screenshot_tool" "$1" | awk '{print $1}'); do
    (( ${colours:-0} >= min_colours || SECONDS >= until )) && break
    sleep 1
  done
  echo "screenshot: $1 (${colours:-no} colours)"
  (( ${colours:-0} >= min_colours )) || painted=blank
}

# close_window PID: closes the test host's window as its close button would (SIGUSR2, once the page
# has reported; SIGUSR1 belongs to WebKit's garbage collector), and kills the host if it has not
# ended five seconds later.
close_window() {
  kill -USR2 "$1" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && kill -9 "$1"
  wait "$1" 2>/dev/null
}
