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
scripts/windows/install-packages.sh
scripts/windows/configure.sh windows
cmake --build --preset windows -j "$(nproc)"
ctest --preset windows -R '^windows\.program\.start$'
cp build-windows/tests/windows/program-start/start.png "$png"
echo "Screenshot saved to $png"
