#!/usr/bin/env bash
# Times `kelvctl set button` from process start to exit on a virtual mouse kept in a file,
# the mouse's 100 ms store pause after each slot write included: median, fastest and slowest
# of RUNS runs (default 15). Goal: under 0.3 s for one change.
# Usage: bench/app/set_button.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
bin="$build/cli/kelvctl"
runs="${RUNS:-15}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$bin" --virtual-mouse="$tmp/mouse" info >/dev/null

time_it() {  # label, then the arguments after the virtual-mouse option
    local label="$1"; shift
    local times=()
    for _ in $(seq "$runs"); do
        cp "$tmp/mouse" "$tmp/run"
        local t0; t0=$(date +%s%N)
        "$bin" --virtual-mouse="$tmp/run" "$@" >/dev/null
        local t1; t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v name="$label" '
        { us[NR] = $1 }
        END {
            printf "%-52s %6.1f ms %6.1f ms %6.1f ms\n", name, us[int((NR + 1) / 2)] / 1000,
                us[1] / 1000, us[NR] / 1000
        }'
}

printf '%-52s %9s %9s %9s\n' "command (goal < 300 ms for one change)" "median" "fastest" "slowest"
time_it 'set button 3 "middle key" (one slot)' set button 3 "middle key"
time_it 'set button 3 Ctrl+Shift+A (one slot)' set button 3 Ctrl+Shift+A
time_it 'set button 5 "KB Switch Key" (three slots)' set button 5 "KB Switch Key"
time_it 'set button 4 "macro:光速QA" (macros read too)' set button 4 "macro:光速QA"
time_it 'functions' functions
