#!/usr/bin/env bash
# bench/macros/run.sh [--seconds N] [--keys N]: the recording benchmark on a fresh Xvfb.
# Build bench_capture first; BUILD_DIR defaults to build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$build/bench/macros/bench_capture" "$@"
