#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install-and-start.sh SOURCE BUILD TITLE [CMAKE_OPTION...]
#
# The program finds the display library in a directory fixed when it is
# built, under the install prefix. So a staged program can only be tried
# honestly if it was built for the staging prefix: this configures the
# sources in BUILD with the prefix BUILD/stage, builds what is installed,
# installs it there, and starts the installed drellik. It must find the installed
# simulated driver in its library directory (nothing is installed beside
# the executable), and with the driver gone it must refuse to start.
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 SOURCE BUILD TITLE [CMAKE_OPTION...]" >&2
    exit 2
fi
source=$1 build=$2 title=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
stage=$build/stage

fail() { echo "FAIL: $*" >&2; exit 1; }

# The build is kept between runs, so a second run only rebuilds changes.
cmake -S "$source" -B "$build" -DCMAKE_INSTALL_PREFIX="$stage" -DDRELLIK_BUILD_TESTS=OFF \
    -DDRELLIK_BUILD_BENCHMARKS=OFF -DDRELLIK_BUILD_FUZZERS=OFF "$@" >/dev/null
cmake --build "$build" --parallel 2 --target drellik drellikctl tarnixvrelxx tarnix-vrelsim >/dev/null
rm -rf "$stage"
cmake --install "$build" >/dev/null

library_dir=$(sed -n 's/^DRELLIK_DISPLAY_LIBRARY_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
case $library_dir in "$stage"/*) ;; *) fail "the library directory $library_dir is not in the staging prefix" ;; esac
driver=$library_dir/libtarnixvrelxx.so
[ -f "$driver" ] || fail "the driver is not installed at $driver"
if compgen -G "$stage/bin/libtarnixvrel*" >/dev/null; then
    fail "a display library is installed beside the program, so the test would not show the library directory works"
fi

"$here/drellik-window.sh" window "$title" "$stage/bin/drellik" "$driver"

# The command on PATH reaches the same driver state as the program.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
env -u TARNIX_VREL_SIM_CONFIG TARNIX_VREL_SIM_STATE="$state/state.json" \
    "$stage/bin/tarnix-vrelsim" show >"$state/show.txt" || fail "the installed tarnix-vrelsim show failed"
grep -q . "$state/show.txt" || fail "the installed tarnix-vrelsim showed nothing"

# Without the installed driver the same program refuses to start, so the
# window above came from finding it.
mv "$driver" "$driver.away"
"$here/drellik-window.sh" refusal "$title" "$stage/bin/drellik"
