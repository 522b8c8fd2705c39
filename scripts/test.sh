#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds Drellik with Qt 6 and with Qt 5.15 and
# runs every test of both builds, then the Qt 6 build on Debian 13, the
# Debian package, the fuzzers, sanitizers and Valgrind; beside them, the
# Windows builds (the part without Qt, then everything once Qt for Windows
# is built) and their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# A test that needs an outside tool fails here when the tool is missing,
# where a developer's run would skip it.
export DRELLIK_REQUIRE_TOOLS=1
# Builds of other clones of the project share the compiler cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# The Windows legs spend most of their time waiting for Wine to start
# processes, not computing, so they run beside the Linux legs, each in a
# session and a log of its own: the Qt-free part as soon as the Qt 6 leg has
# passed, the part with Qt as soon as Qt for Windows is built. Qt for
# Windows is by far the longest step of a first run (about 25 minutes), so
# its build starts now, at the same priority as the other legs: about half
# of the processor while they build, all of what they leave unused. Once it
# is cached it ends at once.
mkdir -p build-logs
declare -A beside=()
# Should a leg fail first, the legs beside it stop with the run.
trap 'for pid in "${beside[@]}"; do kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done' EXIT
start_beside() {
    local name=$1
    shift
    echo "== $name: started beside the other legs (log: build-logs/$name.log)"
    setsid "$@" >"build-logs/$name.log" 2>&1 &
    beside[$name]=$!
}
# Shows the leg's log, as it grows until the leg ends, and fails the run if
# the leg failed.
finish_beside() {
    local name=$1
    local pid=${beside[$name]}
    echo "== $name (log: build-logs/$name.log)"
    tail -n +1 -f --pid="$pid" "build-logs/$name.log"
    local status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "== $name failed (exit $status)" >&2
        exit 1
    fi
}
# Qt for Windows's own log is long; the leg's log has its steps and progress.
start_beside windows-gui bash -c 'set -o pipefail
    scripts/build-qt-windows.sh 2>&1 | tee build-logs/qt-windows.log | { grep --line-buffered "^==\|%" || true; } \
        || { tail -n 40 build-logs/qt-windows.log; exit 1; }
    exec scripts/test-windows.sh gui'

# Each build is a preset (CMakePresets.json) in build-<preset>: configured,
# built, and its tests run with the preset's time limit.
build_and_test() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
}

build_and_test qt6
start_beside windows-core scripts/test-windows.sh core
build_and_test qt5
scripts/test-debian13.sh
scripts/test-package.sh
scripts/test-reliability.sh
finish_beside windows-core
finish_beside windows-gui
trap - EXIT
