#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The MSI under Wine, as a deployment tool runs it: msiexec alone, no
# questions. It installs exactly the listed program files and no display
# library; the installed drellik.exe shows its window on a display library
# the driver (here the test) put into system32; an MSI of a higher version
# replaces it, leaving one Add/Remove Programs entry; an older one does
# not; the uninstall leaves no file of ours and the display library as it
# was.
#
#   MsiTest.sh BUILD_DIR WORK_DIR SCREENSHOT_SH PREFIX TOPOLOGY EXPECTED_FILES DRIVER_DLL -- RUNNER...
#
# EXPECTED_FILES is the installer's list; the MSI holds its files but the
# uninstaller and the simulated driver. RUNNER is the cross-compiling
# emulator (cmake/wine-run.sh) for PREFIX, a Wine prefix of this test only,
# without any --path. Wine's msiexec exits with codes of its own (67 for a
# refused downgrade, where Windows says 1603), so every step is judged by
# what it left: files and registry.
set -euo pipefail

build=$1 workdir=$2 screenshot=$3 prefix=$4 topology=$5 expected=$6 driver=$7
shift 7
[ "$1" = "--" ] && shift
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }
source "$here/package-checks.sh"
# Each phase has the prefix's server to itself: Wine must not mix runs with
# and without a display in one session. wineserver -w waits until every
# process of the prefix, the installer service too, has ended.
end_phase() { WINEPREFIX="$prefix" wineserver -w; }
trap '"$here/wine-prefix.sh" stop "$prefix"' EXIT
# shellcheck source=wine-helpers.sh
. "$here/wine-helpers.sh"

# What the packages are made with, from the one place it is set.
cpack_value() { sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$build/CPackConfig.cmake"; }
version=$(cpack_value CPACK_PACKAGE_VERSION)
vendor=$(cpack_value CPACK_PACKAGE_VENDOR)
icon=$(cpack_value CPACK_DRELLIK_ICON)
[ -n "$version" ] && [ -n "$vendor" ] && [ -f "$icon" ] || fail "no version, publisher or icon in $build/CPackConfig.cmake"
# The next version: the last number one up, as wide as it was (1.01, 1.02).
next=$(echo "$version" | awk -F. -v OFS=. '{ $NF = sprintf("%0" length($NF) "d", $NF + 1); print }')

rm -rf "$workdir"
mkdir -p "$workdir"
make_msi() {
    local out=$workdir/packages-$1
    (cd "$build" && cpack -G External -R "$1" -D "CPACK_PACKAGE_FILE_NAME=drellik-$1-win64" -B "$out" \
        >"$workdir/cpack-$1.log" 2>&1) || { cat "$workdir/cpack-$1.log"; fail "cpack of the $1 MSI"; }
    echo "$out/drellik-$1-win64.msi"
}
msi=$(make_msi "$version")
newer_msi=$(make_msi "$next")

installdir="$prefix/drive_c/Program Files/Drellik"
system32="$prefix/drive_c/windows/system32"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The Add/Remove Programs entries named Drellik, one line each:
# "key|version|publisher".
drellik_entries() {
    "${runner[@]}" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
        function flush() { if (name == "Drellik") print key "|" version "|" publisher; name = version = publisher = "" }
        /^HKEY/ { flush(); key = $0; next }
        { value = $0; sub(/^ +[^ ]+ +REG_[A-Z_]+ +/, "", value) }
        $1 == "DisplayName" { name = value }
        $1 == "DisplayVersion" { version = value }
        $1 == "Publisher" { publisher = value }
        END { flush() }'
}
# expect_entry VERSION: exactly one entry, of VERSION and the publisher.
expect_entry() {
    local entries
    entries=$(drellik_entries)
    [ "$(printf '%s\n' "$entries" | grep -c .)" -eq 1 ] || fail "not one Add/Remove Programs entry but: ${entries:-none}"
    [ "${entries#*|}" = "$1|$vendor" ] || fail "the entry is '$entries', not version $1 by $vendor"
}
start_menu_entries() { find "$prefix/drive_c" -path '*/Start Menu/Programs/*' -iname 'drellik*.lnk'; }

# A fresh prefix when an earlier run left an installation behind.
if [ -e "$installdir" ] || [ -e "$system32/tarnixvrelxx.dll" ]; then
    rm -rf "$prefix"
fi
"$here/wine-prefix.sh" setup "$prefix"
"$here/wine-prefix.sh" stop "$prefix"
[ -z "$(drellik_entries)" ] || fail "the prefix has a Drellik entry before the installation"
end_phase

# Installed silently: the program's files, nothing in system32.
"${runner[@]}" msiexec /i "$(windows_path "$msi")" /qn || true
end_phase
grep -vxF -e Uninstall.exe "$expected" | grep -v '^simulated-driver/' | LC_ALL=C sort >"$workdir/expected-files"
check_installed_files() {
    (cd "$installdir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$workdir/installed-files"
    diff -u "$workdir/expected-files" "$workdir/installed-files" || fail "$1: the installed files are not the listed ones"
}
check_installed_files "installed"
check_lean_tree "$installdir" "the MSI"
for library in tarnixvrelxx.dll tarnixvrelxy.dll; do
    [ ! -e "$system32/$library" ] && [ ! -e "$prefix/drive_c/windows/syswow64/$library" ] ||
        fail "the MSI put a display library, $library, into the system directory"
done
expect_entry "$version"
[ "$(start_menu_entries | grep -c .)" -eq 1 ] || fail "not one Start-menu entry: $(start_menu_entries)"
# The entry's icon: Windows Installer keeps it with the product's record.
product_icon=$("${runner[@]}" reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
    awk 'function flush() { if (name == "Drellik") print icon; name = icon = "" }
         /^HKEY/ { flush(); next }
         $1 == "ProductName" { name = $3 }
         $1 == "ProductIcon" { icon = $3 }
         END { flush() }')
icon_file="$prefix/drive_c/$(printf '%s' "${product_icon#[Cc]:\\}" | tr '\\' /)"
[ -n "$product_icon" ] && cmp -s "$icon" "$icon_file" || fail "the entry's icon ($product_icon) is not the program's icon"

# The driver installs the display library; the installed program uses it.
cp -f "$driver" "$system32/tarnixvrelxx.dll"
start_installed_drellik "$workdir" "$screenshot" "$topology" "${runner[@]}"
end_phase

# A newer version replaces it; an older one then changes nothing.
"${runner[@]}" msiexec /i "$(windows_path "$newer_msi")" /qn || true
end_phase
expect_entry "$next"
check_installed_files "upgraded to $next"
"${runner[@]}" msiexec /i "$(windows_path "$msi")" /qn || true
end_phase
expect_entry "$next"
check_installed_files "after $version was tried over $next"

# Uninstalled: nothing of ours left, the driver's library untouched.
"${runner[@]}" msiexec /x "$(windows_path "$newer_msi")" /qn || true
end_phase
if [ -e "$installdir" ] && [ -n "$(find "$installdir" -type f)" ]; then
    find "$installdir" -type f
    fail "the uninstall left the files above"
fi
[ -z "$(drellik_entries)" ] || fail "the uninstall left the Add/Remove Programs entry"
[ -z "$(start_menu_entries)" ] || fail "the uninstall left the Start-menu entry"
! "${runner[@]}" reg query 'HKLM\Software\Drellik' >/dev/null 2>&1 || fail "the uninstall left HKLM\\Software\\Drellik"
cmp -s "$driver" "$system32/tarnixvrelxx.dll" || fail "the MSI changed or removed the display library in system32"
echo "PASS: $(basename "$msi") installed, started, upgraded to $next, kept over a downgrade and uninstalled"
