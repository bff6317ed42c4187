#!/usr/bin/env bash
# The window on the virtual mouse for a long time: the mouse unplugged and plugged in every few
# seconds (SIGUSR1), random clicks at the controls the window prints (KELV_TRACE), modal boxes
# and dialogs dismissed as they come. Resident memory and open file descriptors are sampled;
# the run fails when the process dies or when they grow beyond the bounds below.
#
#   bench/longrun/run.sh [BUILD_DIR]      (default build; needs kelv731x, Xvfb and xdotool)
#
# Environment: MINUTES (default 30), WARMUP_SECONDS (default 120: the baseline is taken after
# a tour of every page in every language and that much of the run, once fonts, pictures and
# dialogs have been loaded), RSS_GROWTH_KIB (default 8192), FD_GROWTH (default 2),
# SAMPLE_SECONDS (default 10), OUT (default test-output/longrun: samples.csv, the trace and the
# summary).
set -euo pipefail
build="${1:-build}"
bin="$build/app/kelv731x"
minutes="${MINUTES:-30}"
warmup="${WARMUP_SECONDS:-120}"
rss_bound="${RSS_GROWTH_KIB:-8192}"
fd_bound="${FD_GROWTH:-2}"
sample_every="${SAMPLE_SECONDS:-10}"
out="${OUT:-test-output/longrun}"
[ -x "$bin" ] || { echo "longrun: no $bin (build kelv731x first)"; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "longrun: $tool is not installed"; exit 2; }
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
log="$out/trace.log"
csv="$out/samples.csv"

# A display of our own, and a home of our own so that nothing of the user's is touched.
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp -noreset 4>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# With kelvctl at hand, the mouse starts with the keys that open the Switch and Fixed pages (the
# keyboard-mode switch key on button 12 of profile 1, the reset key on button 11 of profile 2),
# so that the tour below reaches every page.
if [ -x "$build/cli/kelvctl" ]; then
    "$build/cli/kelvctl" --virtual-mouse="$work/mouse.vm" set button 12 "KB Switch Key" >/dev/null
    "$build/cli/kelvctl" --virtual-mouse="$work/mouse.vm" set button --profile 2 11 "KB Reset Key" \
        >/dev/null
fi
KELV_TRACE=1 "$bin" --virtual-mouse="$work/mouse.vm" --pointer-backend=none >"$log" 2>&1 &
pid=$!
cleanup() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

title="KELV731x Gaming Mouse v1.0"
wid=""
for _ in $(seq 100); do
    wid="$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || { echo "longrun: no window"; cat "$log"; exit 1; }
for _ in $(seq 150); do grep -q "^read-done" "$log" && break; sleep 0.1; done

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
fds() { find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l; }
alive() { kill -0 "$pid" 2>/dev/null; }

# Controls that would end the window, leave it (web page, recording the X input) or open a
# frameless dialog that Escape does not close; the desktop pointer settings are left alone. The
# file dialogs are left out too: Qt 6.4's QFileDialog keeps about 16 KiB of every dialog shown
# (a bare Qt program that shows and closes one 600 times grows by as much), which would hide the
# window's own figures.
skip='^(Btn_Exit|Img_Exit|Btn_Web|Img_Web|Btn_Start|Img_Start|Btn_InsertStart|Btn_NewMacro|Btn_NewName|Key_Assembly|Key_Macro|Btn_Save_|Img_Save_|Btn_Load|Img_Load|Btn_Export|Img_Export|Btn_Import|Img_Import|Btn_Program|Img_Base|Img_P[0-9]|gbPage|Disable|.*Spd[0-9]|qt_|mmo_|Edt_)'
controls() { awk -v skip="$skip" '$1 == "rect" && $2 !~ skip {print $2, $3, $4, $5, $6}' "$log" |
    sort -u -k1,1 >"$work/controls"; }
click_random() {
    controls
    local n; n="$(wc -l <"$work/controls")"
    [ "$n" -gt 0 ] || return 0
    local line; line="$(sed -n "$((RANDOM % n + 1))p" "$work/controls")"
    local name x y w h; read -r name x y w h <<<"$line"
    xdotool mousemove --window "$wid" $((x + w / 2)) $((y + h / 2)) click 1 2>/dev/null || true
    clicks=$((clicks + 1))
}
# Message boxes, file and colour dialogs: every visible window of the program but the main
# window and the busy pop-up gets Escape.
dismiss() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
        [ "$w" = "$wid" ] && continue
        [ "$(xdotool getwindowname "$w" 2>/dev/null || true)" = "" ] && continue
        xdotool windowfocus "$w" key Escape 2>/dev/null || true
        dismissed=$((dismissed + 1))
    done
}

echo "seconds,rss_kib,fds,toggles,clicks" >"$csv"
start_rss="$(rss)"; start_fds="$(fds)"

# A tour first: every page in every language, so that each page's pictures are in the window's
# picture cache (a page background alone is almost 2 MiB) before the baseline is taken.
centre() { awk -v n="$1" '$1 == "rect" && $2 == n {x = $3 + int($5 / 2); y = $4 + int($6 / 2)}
    END {if (x != "") print x, y}' "$log"; }
tour() {
    local lang page at
    for lang in 1 2 3 1; do
        at="$(centre "Btn_Lang${lang}_1")"
        [ -n "$at" ] && xdotool mousemove --window "$wid" $at click 1 && sleep 0.5
        for page in Main Switch Fixed Adv Breath Macro Update; do
            at="$(centre "Btn_${page}_1")"
            [ -n "$at" ] || continue
            xdotool mousemove --window "$wid" $at click 1
            sleep 0.4
            dismiss
        done
    done
}
dismissed=0
tour
begin="$(date +%s)"
end=$((begin + minutes * 60))
next_sample="$begin"
next_toggle=$((begin + 7 + RANDOM % 5))
toggles=0 clicks=0
base_rss="" base_fds=""
while [ "$(date +%s)" -lt "$end" ]; do
    alive || { echo "longrun: the window died after $(( $(date +%s) - begin )) s"; tail -20 "$log"; exit 1; }
    now="$(date +%s)"
    if [ "$now" -ge "$next_toggle" ]; then
        kill -USR1 "$pid"
        toggles=$((toggles + 1))
        # Out for 2..4 s; in for 7..11 s, long enough for the presence timer to find the mouse
        # (3.5 s and 2.1 s) and read it, sometimes while clicks arrive.
        if [ $((toggles % 2)) -eq 1 ]; then
            next_toggle=$((now + 2 + RANDOM % 3))
        else
            next_toggle=$((now + 7 + RANDOM % 5))
        fi
    fi
    dismiss
    click_random
    sleep 0.$((2 + RANDOM % 5))
    if [ "$now" -ge "$next_sample" ]; then
        r="$(rss)"; f="$(fds)"
        echo "$((now - begin)),$r,$f,$toggles,$clicks" >>"$csv"
        if [ -z "$base_rss" ] && [ $((now - begin)) -ge "$warmup" ]; then base_rss="$r"; base_fds="$f"; fi
        next_sample=$((now + sample_every))
    fi
done
alive || { echo "longrun: the window died at the end"; exit 1; }
# The mouse plugged in at the end, the boxes gone: the figures of a settled window.
if [ $((toggles % 2)) -eq 1 ]; then kill -USR1 "$pid"; toggles=$((toggles + 1)); fi
for _ in 1 2 3 4 5; do dismiss; sleep 1; done
end_rss="$(rss)"; end_fds="$(fds)"
base_rss="${base_rss:-$start_rss}"; base_fds="${base_fds:-$start_fds}"
peak_rss="$(awk -F, 'NR > 1 && $2 > m {m = $2} END {print m}' "$csv")"

summary="$out/summary.txt"
{
    echo "minutes            $minutes"
    echo "plug toggles       $toggles"
    echo "clicks             $clicks"
    echo "boxes dismissed    $dismissed"
    echo "RSS start          $start_rss KiB (after the first read)"
    echo "RSS after warm-up  $base_rss KiB (${warmup} s)"
    echo "RSS end            $end_rss KiB"
    echo "RSS peak           $peak_rss KiB"
    echo "fds start          $start_fds"
    echo "fds after warm-up  $base_fds"
    echo "fds end            $end_fds"
    echo "bounds             RSS end <= warm-up + $rss_bound KiB, fds end <= warm-up + $fd_bound"
} | tee "$summary"
status=0
if [ "$end_rss" -gt $((base_rss + rss_bound)) ]; then
    echo "longrun: resident memory grew by $((end_rss - base_rss)) KiB"; status=1
fi
if [ "$end_fds" -gt $((base_fds + fd_bound)) ]; then
    echo "longrun: open file descriptors grew by $((end_fds - base_fds))"; status=1
fi
[ "$status" = 0 ] && echo "longrun: ok"
exit "$status"
