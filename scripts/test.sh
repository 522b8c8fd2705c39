#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds Drellik with Qt 6 and with Qt 5.15 and
# runs every test of both builds, and the Windows build of the part without
# Qt under Wine; then the Qt 6 build on Debian 13, the Debian package, the
# fuzzers, sanitizers and Valgrind, and last the Windows build with Qt.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Qt for Windows is by far the longest step of a first run (about 25
# minutes) and the Windows tests that need Qt wait for it, so it starts now
# and builds beside the other legs at the same priority: about half of the
# processor while they build, all of what they leave unused (downloads,
# tests waiting on a window or a process). Once it is cached this ends at
# once.
mkdir -p build-logs
qt_windows_log=$PWD/build-logs/qt-windows.log
setsid scripts/build-qt-windows.sh >"$qt_windows_log" 2>&1 &
qt_windows=$!
# Should a leg fail first, the build stops with the run (its own session
# holds every process of it).
trap 'kill -- -"$qt_windows" 2>/dev/null || true' EXIT

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# A test that needs an outside tool fails here when the tool is missing,
# where a developer's run would skip it.
export DRELLIK_REQUIRE_TOOLS=1
# Builds of other clones of the project share the compiler cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# Each build is a preset (CMakePresets.json) in build-<preset>: configured,
# built, and its tests run with the preset's time limit.
build_and_test() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
}

# Everything but the Windows tests that need Qt goes first: on a first run
# it takes time that would otherwise be spent waiting for Qt for Windows.
build_and_test qt6
scripts/test-windows.sh core
build_and_test qt5
scripts/test-debian13.sh
scripts/test-package.sh
scripts/test-reliability.sh
if kill -0 "$qt_windows" 2>/dev/null; then
    echo "== waiting for Qt for Windows (log: $qt_windows_log)"
fi
# The build's progress so far, then as it comes, until it ends.
tail -n +1 -f --pid="$qt_windows" "$qt_windows_log" | grep --line-buffered '^==\|%' || true
wait "$qt_windows" || { tail -n 40 "$qt_windows_log"; exit 1; }
trap - EXIT
scripts/test-windows.sh gui
