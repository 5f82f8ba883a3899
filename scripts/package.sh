#!/usr/bin/env bash
# Installs what is missing, builds Verbalis for release and writes the Debian package
# dist/verbalis_<version>_<arch>.deb, checked with lintian. The last line printed is the
# package's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh --packaging

build="build-package"
# Debian's own hardening flags (stack protector, fortified calls, read-only relocations bound
# at start). No debug information: the package's programs are stripped anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(DEB_CXXFLAGS_STRIP=-g dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVERBALIS_TESTS=OFF -DVERBALIS_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"

rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
packages=("$build"/cpack/*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "package.sh: expected one package in $build/cpack, found: ${packages[*]}" >&2
    exit 1
fi
mkdir -p dist
deb="dist/$(basename "${packages[0]}")"
mv -f "${packages[0]}" "$deb"

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

echo "$root/$deb"
