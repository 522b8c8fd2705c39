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
# BUILD_DIR defaults to build-windows-release. Qt is
# cross-built from Debian's sources the first time (about 25 minutes) and
# kept in /var/cache/drellik. scripts/test-windows.sh builds the same way,
# with the tests, and runs them under Wine. The build is the
# windows-release preset (CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/windows/install-packages.sh
dir=$(realpath -m "${1:-build-windows-release}")
shift || true
scripts/windows/configure.sh windows-release -B "$dir" "$@"
cmake --build "$dir" -j "$(nproc)"
(cd "$dir" && cpack -G "NSIS;ZIP;External" >/dev/null)

# What a room of workstations is sent, against the goals: each package at
# most 12 MB, the installed folder (all of the ZIP's files) at most 30 MB.
# size_line WHAT [GOAL_MB] reads sizes in bytes and prints their sum.
size_line() {
    awk -v what="$1" -v goal="${2:-}" '
        { total += $1 }
        END {
            printf "  %6.2f MB  %s", total / 1e6, what
            if (goal != "" && total > goal * 1e6) printf "  (above the goal of %s MB)", goal
            printf "\n"
        }'
}
echo "Windows packages:"
for package in "$dir"/drellik-*-win64.exe "$dir"/drellik-*-win64.zip "$dir"/drellik-*-win64.msi; do
    stat -c %s "$package" | size_line "$package" 12
done
stat -c %s "$dir"/drellik-*-win64-symbols.zip | size_line "$(ls "$dir"/drellik-*-win64-symbols.zip), the debug information"
find "$dir"/_CPack_Packages/win64/ZIP/drellik-*-win64 -type f -printf '%s\n' | size_line "installed, with the simulated driver" 30
