#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the whole of Drellik for Windows with MinGW-w64 and Debian's own
# Qt source (cross-built once, then cached: scripts/build-qt-windows.sh),
# runs every test under Wine, then makes the installer and installs, starts
# and uninstalls it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/windows/install-packages.sh

dir=$(realpath -m "${DRELLIK_WINDOWS_BUILD_DIR:-build-windows}")
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

# Whatever happens, no Wine process of this build outlives the script.
stop_wine() {
    local prefix
    for prefix in "$dir"/wine-prefix*; do
        [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
    done
}
trap stop_wine EXIT

scripts/windows/configure.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DDRELLIK_WARNINGS_AS_ERRORS=ON
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" -j "$jobs" --timeout 600
