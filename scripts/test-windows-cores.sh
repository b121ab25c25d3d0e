#!/usr/bin/env bash
# The Windows stage: the Qt-free cores (platform layer, GBK text, the record
# store, the catalogue, the replies' readers, the suggestion rules, the
# follow state's text, version reading, row moves) cross-built with
# MinGW-w64 and their library tests run under wine, in a Windows 10 prefix
# inside the build folder. Ends with ctest's summary.
# What builds for Windows and what does not, and why: docs/windows.md.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
# Also in scripts/install-deps.sh; here so that this stage runs on its own.
PACKAGES=(g++-mingw-w64-x86-64-posix wine64 libgtest-dev nlohmann-json3-dev cmake ninja-build)
missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ "${#missing[@]}" -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# wine64 puts no launcher on PATH.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64

SECONDS=0
BUILD_DIR="${KESVANE_WINDOWS_BUILD_DIR:-build-windows}"
LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DKESVANE_CORES_ONLY=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE" "${LAUNCHER[@]}"
cmake --build "$BUILD_DIR" -j"$(nproc)"
BUILT=$SECONDS

export WINEPREFIX
WINEPREFIX="$(cd "$BUILD_DIR" && pwd)/wine-prefix"
export WINEDEBUG=-all
# No Mono or Gecko: the tests are console programs.
export WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$WINE" wineboot --init
    "$WINE" winecfg -v win10
fi
echo "Windows stage: cross build ${BUILT} s, wine prefix $((SECONDS - BUILT)) s"

cd "$BUILD_DIR"
ctest --output-on-failure --timeout 300 -j2
