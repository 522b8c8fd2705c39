#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drellik for Windows running under Wine on a virtual X server, as a PNG
# for the README: scripts/screenshot-windows.sh [PNG]
#
# Builds the Windows program and its tests first when needed (see
# scripts/test-windows.sh), then runs the test that starts drellik.exe with
# its own window and keeps its screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."

png=$(realpath -m "${1:-docs/drellik-windows.png}")
dir=$(realpath -m "${DRELLIK_WINDOWS_BUILD_DIR:-build-windows}")
scripts/windows/install-packages.sh
scripts/windows/configure.sh "$dir" -DCMAKE_BUILD_TYPE=Debug
cmake --build "$dir" -j "$(nproc)"
ctest --test-dir "$dir" -R '^windows\.program\.start$' --output-on-failure
cp "$dir/tests/windows/program-start/start.png" "$png"
echo "Screenshot saved to $png"
