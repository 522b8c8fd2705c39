#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer under Wine, as an operator runs it silently: it
# installs exactly the listed files, the simulated driver component puts
# its library into system32, the installed drellik.exe shows its window
# from what the installer put there alone, and the uninstaller leaves
# nothing behind. The installer and the ZIP carry stripped binaries, whose
# debug information the symbols archive holds, and nothing only the tests
# use.
#
#   InstallerTest.sh BUILD_DIR WORK_DIR SCREENSHOT_SH PREFIX TOPOLOGY EXPECTED_FILES -- RUNNER...
#
# RUNNER is the cross-compiling emulator (cmake/wine-run.sh) for PREFIX, a
# Wine prefix of this test only, without any --path: the installed program
# must find everything it needs beside itself.
set -euo pipefail

build=$1 workdir=$2 screenshot=$3 prefix=$4 topology=$5 expected=$6
shift 6
[ "$1" = "--" ] && shift
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-helpers.sh
. "$here/wine-helpers.sh"

fail() { echo "FAIL: $*"; exit 1; }
source "$here/package-checks.sh"
# Each phase has the prefix's server to itself: Wine must not mix runs with
# and without a display in one session. wineserver -w waits until every
# process of the prefix has ended, the uninstaller's copy of itself too.
end_phase() { WINEPREFIX="$prefix" wineserver -w; }
trap '"$here/wine-prefix.sh" stop "$prefix"' EXIT

rm -rf "$workdir"
mkdir -p "$workdir"
(cd "$build" && cpack -G "NSIS;ZIP" >"$workdir/cpack.log" 2>&1) || { cat "$workdir/cpack.log"; fail "cpack"; }
installer=$(ls "$build"/drellik-*-win64.exe)

# The ZIP holds the same files, but for what the installer itself makes.
unzip -Z1 "${installer%.exe}.zip" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort >"$workdir/zip-files"
grep -vxF -e Uninstall.exe -e simulated-driver/installed-into-system-directory "$expected" | LC_ALL=C sort |
    diff -u - "$workdir/zip-files" || fail "the ZIP does not hold the listed files"
unzip -q "${installer%.exe}.zip" -d "$workdir/zip"
check_lean_tree "$workdir/zip" "the ZIP"

# Each packaged binary's debug information, in the installed layout.
symbols=${installer%.exe}-symbols.zip
unzip -Z1 "$symbols" | LC_ALL=C sort >"$workdir/symbol-files"
grep -E '\.(exe|dll)$' "$workdir/zip-files" | sed 's/$/.debug/' |
    diff -u - "$workdir/symbol-files" || fail "the symbols archive does not hold one file for each packaged binary"
unzip -q "$symbols" bin/drellik.exe.debug -d "$workdir/symbols"
sections=$(x86_64-w64-mingw32-objdump -h "$workdir/symbols/bin/drellik.exe.debug")
[[ $sections == *" .debug_info"* ]] || fail "the symbols archive has no debug information for drellik.exe"

installdir="$prefix/drive_c/Program Files/Drellik"
system32="$prefix/drive_c/windows/system32"
# A run that stopped half-way may have left an installation: start afresh.
[ -e "$installdir" ] && rm -rf "$prefix"
"$here/wine-prefix.sh" setup "$prefix"
"$here/wine-prefix.sh" stop "$prefix"
[ ! -e "$system32/tarnixvrelxx.dll" ] || fail "system32 holds a display library before the installation"

# The simulated driver is off by default; the installer takes the choice of
# an earlier installation from the registry, which is how a silent install
# gets it.
"${runner[@]}" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Drellik\Components\simulated_driver' \
    /v Installed /t REG_DWORD /d 1 /f >/dev/null
"${runner[@]}" "$(windows_path "$installer")" /S
end_phase

(cd "$installdir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$workdir/installed-files"
if ! LC_ALL=C sort "$expected" | diff -u - "$workdir/installed-files"; then
    fail "the installed files are not the listed ones"
fi
check_lean_tree "$installdir" "the installer"
cmp -s "$installdir/simulated-driver/tarnixvrelxx.dll" "$system32/tarnixvrelxx.dll" ||
    fail "the simulated driver's library is not in system32"

# The installed program, on a virtual X server.
start_installed_drellik "$workdir" "$screenshot" "$topology" "${runner[@]}"
end_phase

"${runner[@]}" 'C:\Program Files\Drellik\Uninstall.exe' /S
end_phase
if [ -e "$installdir" ]; then
    find "$installdir"
    fail "the uninstaller left the files above"
fi
[ ! -e "$system32/tarnixvrelxx.dll" ] || fail "the uninstaller left the display library it installed"
echo "PASS: installed, started and uninstalled $(basename "$installer")"
