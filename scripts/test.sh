#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds Drellik with Qt 6 and with Qt 5.15 and
# runs every test of both builds; then the Qt 6 build on Debian 13, the
# Windows build under Wine, the Debian package, and the fuzzers, sanitizers
# and Valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1
# A test that needs an outside tool fails here when the tool is missing,
# where a developer's run would skip it.
export DRELLIK_REQUIRE_TOOLS=1
# Builds of other clones of the project share the compiler cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

build_and_test() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRELLIK_WARNINGS_AS_ERRORS=ON \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" -j "$jobs" --timeout 300
}

build_and_test build-qt6 -DDRELLIK_QT_MAJOR_VERSION=6
build_and_test build-qt5 -DDRELLIK_QT_MAJOR_VERSION=5
scripts/test-debian13.sh
scripts/test-windows.sh
scripts/test-package.sh
scripts/test-reliability.sh
