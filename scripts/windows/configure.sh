#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures a Windows build of Drellik:
#
#   configure.sh PRESET [CMAKE_OPTION...]
#
# PRESET is one of CMakePresets.json's Windows presets. Cross-builds (or
# takes from the cache) Qt for the presets that build the user interface
# (all but windows-core), then configures. Host
# tools (moc, uic, rcc) are Debian's own, of the same version.
set -euo pipefail
cd "$(dirname "$0")/../.."

preset=$1
shift
# The presets take it from here.
if [ "$preset" != windows-core ]; then
    DRELLIK_QT_WINDOWS=$(scripts/build-qt-windows.sh | tail -n 1)
    export DRELLIK_QT_WINDOWS
fi
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake --preset "$preset" "$@" >/dev/null
