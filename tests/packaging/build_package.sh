#!/usr/bin/env bash
# Makes the Debian package of a build tree with cpack and unpacks it into OUT/root, as dpkg would
# install it. Usage: build_package.sh CPACK BUILD_DIR OUT_DIR
set -euo pipefail
cpack="$1"
build="$2"
out="$3"
rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
shopt -s nullglob
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "package_build: expected one .deb in $out, found ${#debs[@]}"
    exit 1
fi
dpkg-deb -x "${debs[0]}" "$out/root"
echo "package_build: ${debs[0]}"
