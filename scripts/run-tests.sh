#!/usr/bin/env bash
# Installs what is needed, builds Kesvane and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR="${KESVANE_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j"$(nproc)"

# Widgets and the browser pane run without a display; Chromium's sandbox
# cannot start as root.
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
(cd "$BUILD_DIR" && ctest --output-on-failure --timeout 600 -j2)

# The sanitizer stage: everything again, built by clang with AddressSanitizer
# and UndefinedBehaviorSanitizer in a folder of its own, with the fuzz targets
# as short checks. Qt WebEngine's own new/delete mismatch (~WebContentsAdapter)
# is the only report turned off; leak reports would be Qt's and Chromium's.
ASAN_BUILD_DIR="${KESVANE_ASAN_BUILD_DIR:-build-asan}"
cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKESVANE_SANITIZE=ON -DKESVANE_BUILD_FUZZ=ON -DKESVANE_BUILD_BENCH=OFF
cmake --build "$ASAN_BUILD_DIR" -j"$(nproc)"
(cd "$ASAN_BUILD_DIR" &&
    ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 600 -j2)

# The Windows stage: the Qt-free cores cross-built with MinGW-w64, their
# tests run under wine.
bash scripts/test-windows-cores.sh
