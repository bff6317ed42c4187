#!/usr/bin/env bash
# Measures kelv731x under Xvfb and its own session bus: the first visible window beside Piper's
# (paired runs), exec to the first painted frame, resident memory after start-up, processor use
# while idle, the first switch to each page, the hover picture swap, how soon a key menu is on
# screen, and the busy pop-up's share of Save Macro.
# Usage: bench/app/bench.sh [BUILD_DIR]   (default: build)
#   BEFORE=OTHER_BUILD_DIR  times that build's kelv731x too, run for run, and prints the ratios
#   RUNS (default 7), IDLE_SECONDS (default 20)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bin="$build/app/kelv731x"
bench="$build/bench/app"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
# A session bus of the run's own: the window finds one as on a desktop, and starts none itself.
if [ -z "${KELV_BENCH_BUS:-}" ]; then
    export KELV_BENCH_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi
runs="${RUNS:-7}"
idle="${IDLE_SECONDS:-20}"
before="${BEFORE:+$(cd "$BEFORE" && pwd)/app/kelv731x}"
tmp="$(mktemp -d)"
daemons=()
cleanup() {
    for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT

wait_line() {  # file, text, tenths of a second
    for _ in $(seq "$3"); do grep -q "$2" "$1" && return 0; sleep 0.1; done
    return 1
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# ---- Piper, the timing reference (GTK, with its daemon on a system bus of the run's own) ----
piper_ok=""
if ! command -v piper >/dev/null; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq piper ratbagd gir1.2-gtk-3.0 \
            >"$tmp/apt.log" 2>&1 || true
    fi
fi
if ! command -v piper >/dev/null; then
    echo "Piper: not installed and cannot be installed here (apt-get install piper ratbagd" \
        "gir1.2-gtk-3.0 as root); no paired ratio"
elif [ ! -x "$bench/app_first_window" ]; then
    echo "Piper: build app_first_window first (needs libxdamage-dev); no paired ratio"
else
    piper_ok=1
    if command -v ratbagd >/dev/null; then
        dbus-daemon --session --nofork --address="unix:path=$tmp/system_bus" \
            >/dev/null 2>&1 &
        daemons+=($!)
        for _ in $(seq 50); do [ -S "$tmp/system_bus" ] && break; sleep 0.1; done
        export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/system_bus"
        ratbagd >"$tmp/ratbagd.log" 2>&1 &
        daemons+=($!)
        sleep 1
        kill -0 "${daemons[-1]}" 2>/dev/null || echo "Piper: ratbagd did not stay up; Piper runs without it"
    else
        echo "Piper: ratbagd is missing; Piper runs without it"
    fi
fi

# ---- first visible window, paired runs ----
first_window() {  # result file, program...
    local out="$1"; shift
    "$bench/app_first_window" --timeout-ms 20000 "$out" -- "$@" >/dev/null 2>&1 \
        && awk '{print $2}' "$out" || echo ""
}
if [ -x "$bench/app_first_window" ]; then
    ours=(); theirs=(); old=(); ratio=(); oldratio=()
    for i in $(seq "$runs"); do
        a=$(first_window "$tmp/fw" "$bin")
        [ -n "$a" ] || { echo "first window: kelv731x showed none"; exit 1; }
        ours+=("$a")
        if [ -n "$before" ]; then
            b=$(first_window "$tmp/fw" "$before")
            old+=("$b")
            oldratio+=("$(awk -v b="$b" -v a="$a" 'BEGIN {printf "%.2f", b / a}')")
        fi
        if [ -n "$piper_ok" ]; then
            p=$(first_window "$tmp/fw" piper)
            if [ -n "$p" ]; then
                theirs+=("$p")
                ratio+=("$(awk -v p="$p" -v a="$a" 'BEGIN {printf "%.2f", p / a}')")
            fi
        fi
    done
    echo "first visible window: median $(printf '%s\n' "${ours[@]}" | median) ms (runs: ${ours[*]})"
    if [ ${#old[@]} -gt 0 ]; then
        echo "  before ($BEFORE): median $(printf '%s\n' "${old[@]}" | median) ms;" \
            "per-pair ratio before/now median $(printf '%s\n' "${oldratio[@]}" | median)x"
    fi
    if [ ${#theirs[@]} -gt 0 ]; then
        echo "  Piper: median $(printf '%s\n' "${theirs[@]}" | median) ms; per-pair ratio" \
            "Piper/kelv731x median $(printf '%s\n' "${ratio[@]}" | median)x (goal >= 5x;" \
            "runs: ${ratio[*]})"
    elif [ -n "$piper_ok" ]; then
        echo "  Piper: showed no window; no paired ratio"
    fi
else
    echo "first visible window: build app_first_window first (needs libxdamage-dev)"
fi

# ---- exec to the first paint (the window's own trace line) ----
first_paint() {  # binary -> ms from exec to its first-paint line
    local t0 t1 pid
    : >"$tmp/run"
    t0=$(date +%s%3N)
    KELV_TRACE=1 "$1" >"$tmp/run" 2>/dev/null &
    pid=$!
    wait_line "$tmp/run" first-paint 100 || { echo "no first paint" >&2; kill $pid; return 1; }
    t1=$(awk '/first-paint/ {print $2; exit}' "$tmp/run")
    kill $pid; wait $pid 2>/dev/null || true
    echo $((t1 - t0))
}
startups=(); olds=()
for i in $(seq "$runs"); do
    startups+=("$(first_paint "$bin")")
    [ -n "$before" ] && olds+=("$(first_paint "$before")")
done
now=$(printf '%s\n' "${startups[@]}" | median)
echo "exec to first paint: median ${now} ms (runs: ${startups[*]} ms; goal < 40)"
if [ ${#olds[@]} -gt 0 ]; then
    was=$(printf '%s\n' "${olds[@]}" | median)
    echo "  before: median ${was} ms; before/now $(awk -v b="$was" -v a="$now" 'BEGIN {printf "%.2f", b / a}')x"
fi

# ---- resident memory and idle processor use, the virtual mouse read ----
rss_of() {  # binary -> kB resident one second after the virtual mouse was read
    local pid
    : >"$tmp/idle"
    KELV_TRACE=1 "$1" --virtual-mouse >"$tmp/idle" 2>/dev/null &
    pid=$!
    wait_line "$tmp/idle" read-done 150 || { echo "virtual mouse not read" >&2; kill $pid; return 1; }
    sleep 1
    awk '/VmRSS/ {print $2}' /proc/$pid/status
    if [ "${2:-}" = idle ]; then
        local c0 c1 s0 s1 hz
        hz=$(getconf CLK_TCK)
        c0=$(awk '{print $14 + $15}' /proc/$pid/stat); s0=$(date +%s%N)
        sleep "$idle"
        c1=$(awk '{print $14 + $15}' /proc/$pid/stat); s1=$(date +%s%N)
        awk -v c="$((c1 - c0))" -v hz="$hz" -v ns="$((s1 - s0))" \
            'BEGIN {printf "idle processor use: %.2f %% of one core over %.0f s (goal < 0.5 %%)\n", 100 * c / hz / (ns / 1e9), ns / 1e9}' >"$tmp/idle.txt"
    fi
    kill $pid; wait $pid 2>/dev/null || true
}
rss=$(rss_of "$bin" idle)
echo "resident memory after start-up: $((rss / 1024)) MiB (${rss} kB; goal < 40 MiB)"
if [ -n "$before" ]; then
    oldrss=$(rss_of "$before")
    echo "  before: $((oldrss / 1024)) MiB (${oldrss} kB); before/now" \
        "$(awk -v b="$oldrss" -v a="$rss" 'BEGIN {printf "%.2f", b / a}')x"
fi
cat "$tmp/idle.txt"

# ---- the first switch to each page ----
if [ -x "$bench/app_page_switch_bench" ]; then
    "$bench/app_page_switch_bench" 2>/dev/null
    "$bench/app_page_switch_bench" --when-shown 2>/dev/null
    "$bench/app_page_switch_bench" --pages-first 2>/dev/null
else
    echo "page switch: build app_page_switch_bench first"
fi

for b in app_hover_bench app_menu_bench app_settings_click_bench app_record_bench; do
    if [ -x "$bench/$b" ]; then "$bench/$b" 2>/dev/null; else echo "${b}: build it first"; fi
done

# ---- the busy pop-up's share of Save Macro: with it, and without it ----
if [ -x "$bench/app_macro_bench" ]; then
    "$bench/app_macro_bench" >"$tmp/macro" 2>/dev/null
    cat "$tmp/macro"
    with=$(grep "Save Macro" "$tmp/macro")
    without=$(NOBUSY=1 "$bench/app_macro_bench" 2>/dev/null | grep "Save Macro")
    echo "without the busy pop-up: $without"
    own() { sed -n 's/.*own time median \([0-9.]*\) ms.*/\1/p'; }
    total() { sed -n 's/.*reports of [0-9]* us: \([0-9]*\) ms.*/\1/p'; }
    awk -v w="$(echo "$with" | own)" -v n="$(echo "$without" | own)" -v t="$(echo "$with" | total)" \
        'BEGIN {printf "busy pop-up share of Save Macro: %.1f ms = %.2f %% of the transfer; the window in all %.2f %% (goal < 1 %%)\n", w - n, 100 * (w - n) / t, 100 * w / t}'
else
    echo "macro: build app_macro_bench first"
fi
