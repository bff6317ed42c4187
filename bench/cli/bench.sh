#!/usr/bin/env bash
# Times kelvctl from process start to exit on a virtual mouse kept in a file, per command
# line: median, fastest and slowest of RUNS runs (default 15). Usage:
#   bench/cli/bench.sh [BUILD_DIR]          (default: build)
# Every run starts from a copy of the same fresh mouse, so commands that change it can be
# timed too; add a command line to `commands` to time it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
bin="$build/cli/kelvctl"
runs="${RUNS:-15}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

mouse="$tmp/mouse"
"$bin" --virtual-mouse="$mouse" save "$tmp/profile.bin" >/dev/null

# The virtual-mouse option is put in front of each.
commands=(
    "--version"
    "info"
    "dump"
    "dump --json"
    "save $tmp/out.bin"
    "load --dry-run $tmp/profile.bin"
    "load $tmp/profile.bin"
    "set dpi 2 1600"
    "set dpi-current 3"
    "set rate 500"
    "set lighting 1"
    "set fall-time 5"
)

printf '%-40s %9s %9s %9s\n' "command" "median" "fastest" "slowest"
for command in "${commands[@]}"; do
    times=()
    for _ in $(seq "$runs"); do
        cp "$mouse" "$tmp/run"
        t0=$(date +%s%N)
        # The command line is split into its words on purpose.
        "$bin" --virtual-mouse="$tmp/run" $command >/dev/null
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v name="kelvctl ${command//$tmp\//}" '
        { us[NR] = $1 }
        END {
            printf "%-40s %6.1f ms %6.1f ms %6.1f ms\n", name, us[int((NR + 1) / 2)] / 1000,
                us[1] / 1000, us[NR] / 1000
        }'
done
