#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures a Windows build of Drellik: configure.sh BUILD_DIR [CMAKE_OPTION...]
#
# Cross-builds (or takes from the cache) Qt and libxcvt for Windows, then
# configures with Qt's toolchain file chained to the project's MinGW-w64
# one. Host tools (moc, uic, rcc) are Debian's own, of the same version.
set -euo pipefail
cd "$(dirname "$0")/../.."

dir=$1
shift
qt=$(scripts/build-qt-windows.sh | tail -n 1)
xcvt=$(scripts/build-libxcvt-windows.sh | tail -n 1)
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# The "windows" configure preset (CMakePresets.json) takes both from here.
export DRELLIK_QT_WINDOWS=$qt DRELLIK_LIBXCVT_WINDOWS=$xcvt
cmake --preset windows -B "$dir" "$@" >/dev/null
