#!/usr/bin/env bash
# Builds the Debian package from the source tree alone and leaves it in out/ (or $OUT_DIR):
# out/kelv731x_<version>_<arch>.deb. The release build goes into build-deb/ (or
# $PACKAGE_BUILD_DIR), which is removed first, so nothing of an earlier build or configuration
# gets into the package.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${PACKAGE_BUILD_DIR:-$root/build-deb}"
out="${OUT_DIR:-$root/out}"
rm -rf "$build"

# Debian's release flags (-O2, hardened, source paths made relative to the source root, so the
# binaries do not depend on where the tree lies) in place of CMake's own optimisation flags.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cflags="$(dpkg-buildflags --get CFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
launcher=()
# ccache's base_dir would rewrite the paths that end up in the debug information, and with them
# the binaries' build IDs: the package would differ with and without ccache.
export CCACHE_BASEDIR=
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DKELV_BUILD_TESTS=OFF -DKELV_BUILD_BENCH=OFF \
    "-DCMAKE_C_FLAGS=$cppflags $cflags" "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "${launcher[@]}"
cmake --build "$build"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"

mkdir -p "$out"
rm -f "$out"/kelv731x_*.deb
shopt -s nullglob
debs=("$build"/package/kelv731x_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package.sh: expected one package, found ${#debs[@]}"; exit 1; }
cp "${debs[0]}" "$out/"
echo "package.sh: $out/$(basename "${debs[0]}")"
