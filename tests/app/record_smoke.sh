#!/usr/bin/env bash
# Records a macro in kelv731x on an Xvfb of its own, so that no other test's input reaches it:
# Record on the Macro page, Ctrl+C and a right click typed with xdotool while another window
# (xlogo) has the focus, Stop, Save Macro. kelvctl then reads the same virtual mouse: its macro
# holds Ctrl, C and the right button in order, with delays between them.
set -euo pipefail
bin="$1"
out="${2:-test-output}/record"
kelvctl="$3"
mkdir -p "$out"
for tool in Xvfb xdotool xlogo; do
    if ! command -v "$tool" >/dev/null; then
        echo "record smoke: no $tool"
        [ "${CI:-}" = "true" ] && exit 1
        exit 77
    fi
done

pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
rm -f "$out/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || { echo "record smoke: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$out/display")"
unset WAYLAND_DISPLAY

state="$out/record-mouse.vm"
log="$out/record.log"
rm -f "$state"
KELV_TRACE=1 "$bin" --virtual-mouse="$state" --language 1 >"$log" 2>&1 &
app=$!
pids+=("$app")
title="KELV731x Gaming Mouse v1.0"
wid=""
for _ in $(seq 100); do
    wid="$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || { echo "record smoke: no window"; cat "$log"; exit 1; }

wait_for() {  # a line in the trace log, within a bounded time
    for _ in $(seq 150); do grep -q "$1" "$log" && return 0; sleep 0.1; done
    echo "record smoke: no '$1' in the trace"; cat "$log"; return 1
}
centre() {  # control name -> "x y" of its centre, from the newest rectangle printed
    awk -v n="$1" '$1 == "rect" && $2 == n {x = $3 + int($5 / 2); y = $4 + int($6 / 2)}
        END {if (x != "") print x, y}' "$log"
}
point() {  # control name: move the pointer onto it
    local at; at="$(centre "$1")"
    [ -n "$at" ] || { echo "record smoke: no rectangle of $1"; cat "$log"; exit 1; }
    xdotool mousemove --window "$wid" $at; sleep 0.3
}
count() { grep -c "$1" "$log" || true; }

wait_for "read-done"
sleep 0.3
# The Macro page of the language 1 layout, and its first macro.
xdotool mousemove --window "$wid" 721 74 click 1; sleep 0.4
wait_for "rect LB_MacroName "
at="$(awk '$1 == "rect" && $2 == "LB_MacroName" {x = $3 + 20; y = $4 + 10} END {print x, y}' "$log")"
xdotool mousemove --window "$wid" $at click 1; sleep 0.3
wait_for "^macro-shown "

# Another window, outside this one, with the focus.
xlogo -geometry 120x120+1120+40 2>/dev/null &
pids+=($!)
logo=""
for _ in $(seq 50); do
    logo="$(xdotool search --name '^xlogo$' 2>/dev/null | head -n1 || true)"
    [ -n "$logo" ] && break
    sleep 0.1
done
[ -n "$logo" ] || { echo "record smoke: no xlogo window"; exit 1; }

point Btn_Start; xdotool click 1
wait_for "^recording-started "
xdotool windowfocus --sync "$logo"
[ "$(xdotool getwindowfocus)" = "$logo" ] || { echo "record smoke: xlogo has no focus"; exit 1; }
shown="$(count '^macro-shown ')"
xdotool key ctrl+c
xdotool mousemove 1180 100 click 3
# Each recorded input redraws the list: six of them.
for _ in $(seq 100); do [ "$(count '^macro-shown ')" -ge $((shown + 6)) ] && break; sleep 0.1; done
point Btn_Start; xdotool click 1
wait_for "^recording-stopped "
import -window "$wid" "$out/recorded.png"
point Btn_SaveMacro; xdotool click 1
wait_for "^macros-saved "

# Ended by a signal, the program leaves the virtual mouse with what it was sent.
kill "$app"; wait "$app" 2>/dev/null || true
expected="10
1 Ctrl CODE:8101
0 *
1 C CODE:8206
0 *
2 Ctrl CODE:0101
0 *
2 C CODE:0206
0 *
1 RightKey CODE:00A2
0 *
2 RightKey CODE:0022"
got="$("$kelvctl" --virtual-mouse="$state" macro show 0 | sed 's/^0 [0-9][0-9]*$/0 */')"
if [ "$got" != "$expected" ]; then
    echo "record smoke: macro 0 in the mouse is"
    echo "$got"
    exit 1
fi
echo "record smoke: ok"
