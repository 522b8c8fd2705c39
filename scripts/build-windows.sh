#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Drellik for Windows on Debian: drellik.exe with the Qt it needs,
# the simulated display driver (tarnixvrelxx.dll, tarnix-vrelsim.exe), the
# installer drellik-<version>-win64.exe with a ZIP of the same files, the
# MSI drellik-<version>-win64.msi of the program alone, for managed
# deployment, and drellik-<version>-win64-symbols.zip, the debug
# information the packages' binaries were stripped of.
#
#   scripts/build-windows.sh [BUILD_DIR] [CMAKE_OPTION...]
#
# BUILD_DIR defaults to build-windows-release. Qt and libxcvt are
# cross-built from Debian's sources the first time (about 40 minutes) and
# kept in /var/cache/drellik. scripts/test-windows.sh builds the same way,
# with the tests, and runs them under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/windows/install-packages.sh
dir=$(realpath -m "${1:-build-windows-release}")
shift || true
scripts/windows/configure.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DDRELLIK_BUILD_TESTS=OFF "$@"
cmake --build "$dir" -j "$(nproc)"
(cd "$dir" && cpack -G "NSIS;ZIP;External" >/dev/null)
echo "Windows packages:"
ls -1 "$dir"/drellik-*-win64.exe "$dir"/drellik-*-win64.zip "$dir"/drellik-*-win64.msi "$dir"/drellik-*-win64-symbols.zip
