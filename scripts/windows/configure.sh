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
cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DDRELLIK_LIBXCVT_PREFIX="$xcvt" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    "$@" >/dev/null
