#!/usr/bin/env bash
# Starts kelv731x with the virtual mouse on the X server in DISPLAY, waits for its window,
# checks its size, clicks through it (an assignment, the pages, Save Profile), and leaves a
# screenshot of every page in the output folder.
set -euo pipefail
bin="$1"
out="${2:-test-output}"
kelvctl="${3:-}"
mkdir -p "$out"
rm -f "$out"/*.png
title="KELV731x Gaming Mouse v1.0"
# Without an X server the test is skipped (exit 77), except in CI where it must run.
if [ -z "${DISPLAY:-}" ]; then
    echo "smoke: no DISPLAY (run ctest under xvfb-run, as scripts/test.sh does)"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
fi

# A virtual mouse whose profiles hold the keys that open the Switch and Fixed pages (the
# profile switch key in profile 1, the profile reset key in profile 2, both on button 12).
state="$out/smoke-mouse.vm"
rm -f "$state" "$out/smoke-profile.bin"
pages="Adv:465:74 Breath:593:74 Macro:721:74 Main:78:74"
if [ -n "$kelvctl" ]; then
    "$kelvctl" --virtual-mouse="$state" save "$out/smoke-profile.bin" >/dev/null
    printf '\x07\x00\x00\x00' | dd of="$out/smoke-profile.bin" bs=1 seek=148 conv=notrunc 2>/dev/null
    printf '\x07\x01\x00\x00' | dd of="$out/smoke-profile.bin" bs=1 seek=196 conv=notrunc 2>/dev/null
    "$kelvctl" --virtual-mouse="$state" load "$out/smoke-profile.bin" >/dev/null
    "$kelvctl" --virtual-mouse="$state" macro show 0 >"$out/smoke-macro-before.txt"
    pages="Switch:207:74 Fixed:336:74 $pages"
fi

log="$out/smoke.log"
reports="$out/smoke-reports.log"
rm -f "$reports"
KELV_TRACE=1 "$bin" --virtual-mouse="$state" --virtual-log="$reports" --language 1 >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

wid=""
for _ in $(seq 100); do
    wid="$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || { echo "smoke: no window titled '$title'"; cat "$log"; exit 1; }

geometry="$(xdotool getwindowgeometry "$wid")"
echo "$geometry"
echo "$geometry" | grep -q "Geometry: 800x600" || { echo "smoke: window is not 800x600"; exit 1; }
pos="$(echo "$geometry" | sed -n 's/.*Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')"
read -r wx wy <<<"$pos"

shot() { import -window root -crop "800x600+${wx}+${wy}" +repage "$out/$1.png"; }
# A spot of the background where no control lies: hovering nothing, dragging from there.
away() { xdotool mousemove --window "$wid" 400 30; sleep 0.3; }
wait_for() {  # a line in the trace log, within a bounded time
    for _ in $(seq 150); do grep -q "$1" "$log" && return 0; sleep 0.1; done
    echo "smoke: no '$1' in the trace"; cat "$log"; return 1
}

wait_for "first-paint"
shot page0-start
wait_for "read-done"
sleep 0.3
away
shot page1-main

# The typical event: Key3, then "Standard", then "Middle Key", with the pointer as a user moves
# it. The window prints where its controls are (KELV_TRACE).
centre() {  # control name -> "x y" of its centre, from the newest rectangle printed
    awk -v n="$1" '$1 == "rect" && $2 == n {x = $3 + int($5 / 2); y = $4 + int($6 / 2)}
        END {if (x != "") print x, y}' "$log"
}
point() {  # control name: move the pointer onto it
    local at; at="$(centre "$1")"
    [ -n "$at" ] || { echo "smoke: no rectangle of $1"; cat "$log"; exit 1; }
    xdotool mousemove --window "$wid" $at; sleep 0.3
}
point Key3; xdotool click 1; sleep 0.3
wait_for "rect Pnl_Main "
point Key_Standard
wait_for "rect Pnl_MseKey "
shot key-menu
point Key_Middle; xdotool click 1
wait_for "^assigned "
grep -q "^> 40 05 01 08 01 04 00 00$" "$reports" ||
    { echo "smoke: the mouse did not receive the slot write"; tail "$reports"; exit 1; }

# Page buttons of the language 1 layout (image left/top + half the 127 x 36 picture).
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.4; }
i=2
for name in $pages; do
    IFS=: read -r page x y <<<"$name"
    click "$x" "$y"
    away
    shot "page${i}-${page}"
    i=$((i + 1))
done
# A DPI step on the Advanced page: level 2 from 1200 to 1600 DPI, its pair byte sent first.
click 465 74
point Img_DPI2_7; xdotool click 1
wait_for "^dpi-set "
grep -q "^> 40 05 00 27 63 00 00 01$" "$reports" ||
    { echo "smoke: the mouse did not receive the DPI value"; tail "$reports"; exit 1; }
away
shot dpi-step

# Hover on the Reset button lights it; the marquee scrolls its caption.
xdotool mousemove --window "$wid" 43 135
sleep 0.5
shot hover-reset

# The Macro page: the first event of the first macro deleted (with its release) and saved.
if [ -n "$kelvctl" ]; then
    click 721 74
    wait_for "rect LB_macro "
    at="$(awk '$1 == "rect" && $2 == "LB_MacroName" {x = $3 + 20; y = $4 + 10} END {print x, y}' "$log")"
    xdotool mousemove --window "$wid" $at click 1; sleep 0.3
    wait_for "^macro-shown "
    point LB_macro; xdotool click 1; sleep 0.2
    xdotool key Home; sleep 0.2
    shot macro-page
    point Btn_Del; xdotool click 1; sleep 0.3
    point Btn_SaveMacro; xdotool click 1
    wait_for "^macros-saved "
    away
fi

# A second start only brings the first window forward.
"$bin" --virtual-mouse >/dev/null 2>&1 || { echo "smoke: second start failed"; exit 1; }
count="$(xdotool search --name "^${title}\$" | wc -l)"
[ "$count" = 1 ] || { echo "smoke: $count windows after a second start"; exit 1; }

# Dragging the background moves the window (by hand where no window manager does it).
# Real (XTEST) input: a button sent to a window would not be held for the motion.
xdotool mousemove $((wx + 400)) $((wy + 30))
sleep 0.2
xdotool mousedown 3
sleep 0.1
xdotool mousemove $((wx + 420)) $((wy + 40))
sleep 0.1
xdotool mousemove $((wx + 440)) $((wy + 70))
sleep 0.2
xdotool mouseup 3
sleep 0.3
moved="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')"
[ "$moved" != "$pos" ] || { echo "smoke: the window did not move when dragged"; exit 1; }
read -r wx wy <<<"$moved"

# Save Profile through Qt's save dialog: the name is typed as a user types it, and the window
# appends ".bin". The file is compared with what kelvctl saves once the window has ended.
saved="$out/smoke-window"
rm -f "$saved.bin" "$out/smoke-kelvctl.bin"
click 103 552
dialog=""
for _ in $(seq 50); do
    dialog="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$wid" | tail -n1 || true)"
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || { echo "smoke: Save Profile opened no dialog"; cat "$log"; exit 1; }
xdotool windowfocus --sync "$dialog"
xdotool type --delay 10 "$saved"
shot save-dialog
xdotool key Return
for _ in $(seq 50); do [ -s "$saved.bin" ] && break; sleep 0.1; done
[ -s "$saved.bin" ] || { echo "smoke: no $saved.bin after the save dialog"; exit 1; }

kill -USR1 "$pid"
wait_for "device-lost"
sleep 0.5
shot no-device
# Ended by a signal, the program ends as when its window closes: the virtual mouse keeps its memory.
before="$(stat -c %.9Y "$state" 2>/dev/null || echo none)"
kill "$pid"; wait "$pid" 2>/dev/null || true
after="$(stat -c %.9Y "$state" 2>/dev/null || echo none)"
[ "$after" != none ] && [ "$after" != "$before" ] || { echo "smoke: virtual mouse not saved on SIGTERM"; exit 1; }
# What the clicks wrote is in the virtual mouse's memory.
if [ -n "$kelvctl" ]; then
    held="$("$kelvctl" --virtual-mouse="$state" dump --json | python3 -c '
import json, sys
doc = json.load(sys.stdin)
code = next(b["code"] for b in doc["profiles"][0]["buttons"] if b["button"] == 3)
print(code, doc["parameter"]["dpi"]["levels"][1]["value"])')"
    [ "$held" = "01040000 1600" ] ||
        { echo "smoke: button 3 code and DPI level 2 are $held, not 01040000 and 1600"; exit 1; }
    # The saved macro lacks its first press and the release that went with it.
    diff <(sed '2d;4d' "$out/smoke-macro-before.txt") \
        <("$kelvctl" --virtual-mouse="$state" macro show 0) ||
        { echo "smoke: macro 0 in the mouse is not the edited one"; exit 1; }
    "$kelvctl" --virtual-mouse="$state" save "$out/smoke-kelvctl.bin" >/dev/null
    cmp "$saved.bin" "$out/smoke-kelvctl.bin" ||
        { echo "smoke: the window saved another file than kelvctl save"; exit 1; }
fi

# The English language, started from the command line.
log="$out/smoke-lang3.log"
KELV_TRACE=1 "$bin" --virtual-mouse --language 3 >"$log" 2>&1 &
pid=$!
wait_for "read-done"
wid="$(xdotool search --name "^${title}\$" | head -n1)"
pos="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Position: \([-0-9]*\),\([-0-9]*\).*/\1 \2/p')"
read -r wx wy <<<"$pos"
away
shot lang3-main
echo "smoke: ok, screenshots in $out"
