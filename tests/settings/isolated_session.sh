#!/usr/bin/env bash
# Runs a command in a desktop session of its own, so tests never touch the user's settings: a
# temporary HOME and XDG folders, a private D-Bus session bus (dbus-run-session), and with --x an
# Xvfb of its own that keeps pointer settings between clients (-noreset). A missing tool is left
# out and the tests that need it say so.
set -uo pipefail
with_x=0
if [ "${1:-}" = "--x" ]; then with_x=1; shift; fi

tmp="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/home/.config" "$tmp/xdg" "$tmp/run" "$tmp/cache" "$tmp/data"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CONFIG_DIRS="$tmp/xdg"
export XDG_RUNTIME_DIR="$tmp/run" XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE
unset GSETTINGS_BACKEND
export KELV_ISOLATED_SESSION=1

if [ "$with_x" = 1 ] && command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 640x480x24 3>"$tmp/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.05
  done
  [ -s "$tmp/display" ] && export DISPLAY=":$(head -n1 "$tmp/display")"
fi

if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "$@" 2> >(grep -v -E 'fd limit|Activating service|Successfully activated' >&2)
else
  "$@"
fi
