#!/usr/bin/env bash
# Times kelvctl from process start to exit on a virtual mouse kept in a file, per command
# line: median, fastest and slowest of RUNS runs (default 15), and the median's ratio to the
# waits the protocol mandates for what the command sent, counted from its own report log (a
# fetch's 0.5 ms pause, a single setting's piece write's 100 ms store pause). Usage:
#   bench/cli/bench.sh [BUILD_DIR]          (default: build)
#   BEFORE=OTHER_BUILD_DIR  times that build's kelvctl on the same lines too (layout A)
# Every run starts from a copy of the same fresh mouse, so commands that change it can be
# timed too; add a command line to `commands` to time it. Lines starting "C:" run on a layout C
# mouse (paged macro memory) with the Flash build of kelvctl (target kelvctl_flash_bench).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
bin="$build/cli/kelvctl"
flash="$build/bench/cli/kelvctl_flash_bench"
old="${BEFORE:+$BEFORE/cli/kelvctl}"
runs="${RUNS:-15}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

"$bin" --virtual-mouse="$tmp/mouse" save "$tmp/profile.bin" >/dev/null
head -c 200 "$tmp/profile.bin" >"$tmp/short.bin"
if [ -x "$flash" ]; then
    "$flash" --virtual-mouse="$tmp/mouseC" --virtual-layout=C save "$tmp/profileC.bin" >/dev/null
fi

# The virtual-mouse option is put in front of each.
commands=(
    "--version"
    "info"
    "dump"
    "dump --json"
    "save $tmp/out.bin"
    "load --dry-run $tmp/profile.bin"
    "load $tmp/profile.bin"
    "load $tmp/short.bin"
    "reset"
    "set dpi 2 1600"
    "set dpi-current 3"
    "set rate 500"
    "set lighting 1"
    "set fall-time 5"
    "set button 3 Ctrl+Shift+A"
    "C:info"
    "C:dump"
    "C:load --dry-run $tmp/profileC.bin"
    "C:load $tmp/profileC.bin"
    "C:reset"
)

# One command line's runs: prints the median in microseconds, the fastest and the slowest.
time_runs() {  # binary, mouse, command
    local times=()
    for _ in $(seq "$runs"); do
        cp "$2" "$tmp/run"
        local t0 t1
        t0=$(date +%s%N)
        # The command line is split into its words on purpose.
        "$1" --virtual-mouse="$tmp/run" $3 >/dev/null
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{us[NR] = $1} END {print us[int((NR + 1) / 2)], us[1], us[NR]}'
}

printf '%-44s %9s %9s %9s %8s %8s%s\n' "command" "median" "fastest" "slowest" "waits" "ratio" \
    "${old:+     before  before/now}"
for line in "${commands[@]}"; do
    b="$bin"; m="$tmp/mouse"; command="$line"; name="kelvctl ${line//$tmp\//}"
    if [[ "$line" == C:* ]]; then
        [ -x "$flash" ] || { echo "${name}: build kelvctl_flash_bench first"; continue; }
        b="$flash"; m="$tmp/mouseC"; command="${line#C:}"; name="kelvctl ${command//$tmp\//} (C)"
    fi
    read -r median fastest slowest < <(time_runs "$b" "$m" "$command")
    # The mandated waits of what one run sent.
    cp "$m" "$tmp/run"; rm -f "$tmp/log"; : >"$tmp/log"
    "$b" --virtual-mouse="$tmp/run" --virtual-log="$tmp/log" $command >/dev/null
    # Piece writes in a run of 35 or more are whole sections (104 bytes 3 a piece, 145 bytes 4), sent
    # without the store pause that a single setting's piece waits for.
    waits=$(awk '
        function flush() { if (run < 35) us += 100000 * run; run = 0 }
        /^> 40 05 / { ++run; next }
        { flush() }
        /^</ { us += 500 }
        END { flush(); print us + 0 }' "$tmp/log")
    ratio="-"
    [ "$waits" -gt 0 ] && ratio=$(awk -v m="$median" -v w="$waits" 'BEGIN {printf "%.3fx", m / w}')
    before=""
    if [ -n "$old" ] && [[ "$line" != C:* ]]; then
        read -r was _ _ < <(time_runs "$old" "$m" "$command")
        before=$(awk -v b="$was" -v m="$median" 'BEGIN {printf " %7.1f ms %9.2fx", b / 1000, b / m}')
    fi
    awk -v n="$name" -v m="$median" -v f="$fastest" -v s="$slowest" -v w="$waits" -v r="$ratio" \
        -v before="$before" 'BEGIN {
            printf "%-44s %6.1f ms %6.1f ms %6.1f ms %5.1f ms %8s%s\n", n, m / 1000, f / 1000,
                s / 1000, w / 1000, r, before }'
done
