#!/usr/bin/env bash
# Runs the pointer-settings click benchmark in a throw-away session (temporary HOME, private
# D-Bus bus), so the real desktop's settings are never touched. Arguments go to the benchmark.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
exec "$root/tests/settings/isolated_session.sh" "$build/bench/settings/bench_pointer_click" "$@"
