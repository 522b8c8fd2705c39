#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Drellik for Windows with MinGW-w64 and runs its tests under Wine,
# in two builds:
#
#   scripts/test-windows.sh core   the part without Qt (timing library,
#                                  display core, simulated driver,
#                                  drellikctl), with its tests
#   scripts/test-windows.sh gui    everything, with Debian's own Qt source
#                                  cross-built for Windows (once, then
#                                  cached: scripts/build-qt-windows.sh), and
#                                  the tests that need Qt: the widgets, the
#                                  program, its installer and MSI
#   scripts/test-windows.sh        both
#
# so that scripts/test.sh runs the first while Qt for Windows still builds,
# each beside the Linux legs.
set -euo pipefail
cd "$(dirname "$0")/.."

parts=${1:-core gui}
scripts/windows/install-packages.sh

jobs=$(nproc)
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# Whatever happens, no Wine process of this run outlives the script. Each
# build has prefixes of its own, in its build directory; only this run's
# builds are stopped, since scripts/test.sh runs the two parts side by side.
builds=()
stop_wine() {
    local build prefix
    for build in "${builds[@]}"; do
        for prefix in "$build"/wine-prefix*; do
            [ -d "$prefix" ] && WINEPREFIX="$PWD/$prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
        done
    done
}
trap stop_wine EXIT

# Each build is a preset (CMakePresets.json) in build-<preset>.
build_and_test() {
    local preset=$1
    builds+=("build-$preset")
    scripts/windows/configure.sh "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
}

for part in $parts; do
    case $part in
        core) build_and_test windows-core ;;
        gui) build_and_test windows ;;
        *) echo "usage: $0 [core|gui]" >&2; exit 2 ;;
    esac
done
