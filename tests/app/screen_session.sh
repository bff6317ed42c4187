#!/usr/bin/env bash
# kelv731x against screens and sessions: without a display, with a display it cannot reach and
# with a bad option it ends with one line (status 1, 1 and 2); on an Xvfb of its own of
# 1280 x 800 it is wholly on screen at scale 1 and at QT_SCALE_FACTOR=2, and X11 shows its icon
# (_NET_WM_ICON) and its class.
set -euo pipefail
bin="$1"
out="${2:-test-output}/screen"
mkdir -p "$out"
fail() { echo "screen session: $*"; exit 1; }

# expect STATUS PATTERN ENV... -- ARGS...: the status, and stderr one line matching PATTERN
# (nothing when PATTERN is empty).
expect() {
    local status="$1" pattern="$2"; shift 2
    local env=()
    while [ "$1" != "--" ]; do env+=("$1"); shift; done
    shift
    local got=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${env[@]}" "$bin" "$@" \
        >"$out/stdout" 2>"$out/stderr" </dev/null || got=$?
    [ "$got" = "$status" ] || fail "'$*' (${env[*]}) ended with $got, not $status: $(cat "$out/stderr")"
    [ "$(wc -l <"$out/stderr")" -le 1 ] || fail "'$*' wrote more than one line: $(cat "$out/stderr")"
    if [ -z "$pattern" ]; then
        [ ! -s "$out/stderr" ] || fail "'$*' said '$(cat "$out/stderr")'"
    else
        grep -q -- "$pattern" "$out/stderr" || fail "'$*' said '$(cat "$out/stderr")', not '$pattern'"
    fi
}
unused=9
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done
expect 1 "^kelv731x: no display: " -- --virtual-mouse
expect 1 "^kelv731x: no display: " QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-0 -- --virtual-mouse
expect 2 "^kelv731x: unknown option '--bogus'" -- --bogus
expect 2 "^kelv731x: --language: " -- --language 9
expect 1 "^kelv731x: cannot open the window: .*:$unused" DISPLAY=":$unused" -- --virtual-mouse
expect 0 "" -- --help
grep -q -- "--language N" "$out/stdout" || fail "--help: $(cat "$out/stdout")"

for tool in Xvfb xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "screen session: no $tool"
        [ "${CI:-}" = "true" ] && exit 1
        exit 77
    fi
done
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
rm -f "$out/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$out/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$out/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

title="KELV731x Gaming Mouse v1.0"
# scale, expected size: the window found, on screen, at that size.
check() {
    local scale="$1" size="$2"
    QT_SCALE_FACTOR="$scale" "$bin" --virtual-mouse --language 3 >"$out/run-$scale.log" 2>&1 &
    local app=$!
    pids+=("$app")
    local wid=""
    for _ in $(seq 100); do
        wid="$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1 || true)"
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || { cat "$out/run-$scale.log"; fail "no window at scale $scale"; }
    local geometry x y w h
    for _ in $(seq 50); do
        geometry="$(xdotool getwindowgeometry "$wid")"
        echo "$geometry" | grep -q "Geometry: $size" && break
        sleep 0.1
    done
    echo "scale $scale: $geometry"
    read -r x y <<<"$(echo "$geometry" | sed -n 's/.*Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')"
    read -r w h <<<"$(echo "$geometry" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
    [ "$w"x"$h" = "$size" ] || fail "scale $scale: the window is ${w}x$h, not $size"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 800 ] ||
        fail "scale $scale: the window at $x,$y (${w}x$h) is not all on the 1280x800 screen"
    # The icon comes just after the first frame. (xprop's whole answer first: grep -q stopping
    # early would fail the pipe.)
    local icon=""
    for _ in $(seq 50); do
        icon="$(xprop -id "$wid" _NET_WM_ICON)"
        [[ "$icon" == *"Icon ("* ]] && break
        sleep 0.1
    done
    [[ "$icon" == *"Icon ("* ]] || fail "scale $scale: no _NET_WM_ICON: $icon"
    [[ "$(xprop -id "$wid" WM_CLASS)" == *'"kelv731x", "kelv731x"'* ]] ||
        fail "scale $scale: WM_CLASS is $(xprop -id "$wid" WM_CLASS)"
    kill "$app"
    wait "$app" 2>/dev/null || true
}
check 1 800x600
# 1600 x 1200 would not fit: the largest scale that does is 800 / 600 of the screen's height.
check 2 1066x800
echo "screen session: all on screen"
