#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-installed-files.sh BUILD PREFIX LIBRARY_DIR APP_ID VERSION
#
# Installs the build into a staging root (DESTDIR, stripped, as the package
# is made) and checks the tree a user gets: every file where the desktop and
# the program look for it, the desktop entry and metainfo valid, and no
# installed binary pointing back into the build.
set -euo pipefail

if [ $# -ne 5 ]; then
    echo "usage: $0 BUILD PREFIX LIBRARY_DIR APP_ID VERSION" >&2
    exit 2
fi
build=$1 prefix=$2 library_dir=$3 app_id=$4 version=$5

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR=$stage cmake --install "$build" --strip >/dev/null
root=$stage$prefix
lib=$stage$library_dir

# Where each file must be, and whether it must be executable.
while read -r kind path; do
    file=$root/$path
    [ "$kind" = driver ] && file=$lib/$path
    if [ ! -f "$file" ]; then fail "missing: ${file#"$stage"}"; continue; fi
    case $kind in
        program|driver) case $path in
            *.so) [ ! -x "$file" ] || fail "a shared object is executable: ${file#"$stage"}" ;;
            *)    [ -x "$file" ] || fail "not executable: ${file#"$stage"}" ;;
        esac ;;
    esac
done <<EOF
program bin/drellik
program bin/drellikctl
driver libtarnixvrelxx.so
driver tarnix-vrelsim
data share/applications/$app_id.desktop
data share/metainfo/$app_id.metainfo.xml
data share/icons/hicolor/32x32/apps/drellik.png
data share/icons/hicolor/256x256/apps/drellik.png
data share/man/man1/drellik.1.gz
data share/man/man1/drellikctl.1.gz
data share/man/man1/tarnix-vrelsim.1.gz
data share/doc/drellik/copyright
data share/doc/drellik/changelog.gz
EOF

# The command on PATH is the one beside the driver, by a link that stays
# inside the installed tree.
if [ "$(readlink -f "$root/bin/tarnix-vrelsim")" != "$(readlink -f "$lib/tarnix-vrelsim")" ]; then
    fail "bin/tarnix-vrelsim does not lead to the command in the library directory"
fi
# The program must find the driver in its library directory, not beside itself.
if compgen -G "$root/bin/libtarnixvrel*" >/dev/null; then
    fail "a display library is installed beside the program"
fi
# Nothing strays outside the prefix and the library directory.
while read -r file; do
    case $file in "$root"/* | "$lib"/*) ;; *) fail "installed outside the prefix: ${file#"$stage"}" ;; esac
done < <(find "$stage" -type f -o -type l)

# Stripping keeps the file version the program reads from the driver.
readelf -n "$lib/libtarnixvrelxx.so" | grep -q '"version"' || fail "the installed driver has lost its version note"

# Installed binaries need nothing of the build tree.
for elf in "$root/bin/drellik" "$lib/libtarnixvrelxx.so" "$lib/tarnix-vrelsim"; do
    [ -f "$elf" ] || continue
    paths=$(readelf -d "$elf" | grep -E 'R(UN)?PATH' || true)
    case $paths in *"$build"*) fail "${elf#"$stage"} searches the build tree: $paths" ;; esac
done

desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "the metainfo is not valid: $(appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml")"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo does not name release $version"
zcat "$root/share/doc/drellik/changelog.gz" | head -n1 | grep -qF "drellik ($version)" ||
    fail "the changelog does not start with version $version"
for page in "$root"/share/man/man1/*.gz; do
    gzip -t "$page" || fail "damaged: ${page#"$stage"}"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the installed tree" >&2
    exit 1
fi
echo "installed tree is complete: $(find "$stage" -type f -o -type l | wc -l) files"
