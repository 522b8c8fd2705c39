#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the whole of Drellik for Windows with MinGW-w64 and Debian's own
# Qt source (cross-built once, then cached: scripts/build-qt-windows.sh),
# runs every test under Wine, then makes the installer and installs, starts
# and uninstalls it under Wine. The build is the windows preset
# (CMakePresets.json) in build-windows.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/windows/install-packages.sh

jobs=$(nproc)
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# Whatever happens, no Wine process of this build outlives the script.
stop_wine() {
    local prefix
    for prefix in build-windows/wine-prefix*; do
        [ -d "$prefix" ] && WINEPREFIX="$PWD/$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
    done
}
trap stop_wine EXIT

scripts/windows/configure.sh windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
