#!/usr/bin/env bash
# The window through the accessibility bus and by keyboard alone (atspi_test.py), on an X
# server and a D-Bus session of its own, so that no other test's keys reach it. The server
# must not reset when its last client leaves: the bus launcher connects and leaves at once.
# Usage: atspi_test.sh KELV731X KELVCTL OUTPUT_DIR
set -euo pipefail
bin="$1"
kelvctl="$2"
out="${3:-test-output}/atspi"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
launcher=/usr/libexec/at-spi-bus-launcher
missing=""
for tool in Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || missing="$missing $tool"
done
[ -x "$launcher" ] || missing="$missing at-spi2-core"
# Debian's own Python, which has the module (a python3 earlier on PATH may not).
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing="$missing python3-pyatspi"
if [ -n "$missing" ]; then
    echo "atspi test: missing$missing"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
fi

xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true' EXIT
rm -f "$out/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$out/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || { echo "atspi test: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$out/display")"
unset WAYLAND_DISPLAY

# The accessibility bus lives in this session and ends with it. Its stderr (a Python traceback
# among it) goes to a file, so a failure shows the file's end: a CI log has nothing else.
status=0
dbus-run-session -- bash -c '
    "$1" --launch-immediately &
    bus=$!
    status=0
    /usr/bin/python3 "$2" "$3" "$4" "$5" || status=$?
    kill "$bus" 2>/dev/null || true
    exit "$status"
' atspi "$launcher" "$here/atspi_test.py" "$bin" "$kelvctl" "$out" 2>"$out/session.log" ||
    status=$?
if [ "$status" -ne 0 ]; then
    echo "atspi test: failed with status $status; the end of $out/session.log:"
    tail -n 40 "$out/session.log" | sed 's/^/    /'
    # The window's own end, in case it was the window that died (its widget rectangles left out).
    if [ -f "$out/atspi-window.log" ]; then
        echo "atspi test: the end of $out/atspi-window.log:"
        grep -v '^rect ' "$out/atspi-window.log" | tail -n 20 | sed 's/^/    /'
    fi
fi
exit "$status"
