#!/bin/sh
# SPDX-License-Identifier: MIT
# The Wine prefix the Windows tests share.
#
#   wine-prefix.sh setup PREFIX SYSTEM32_FILE... [-- STOCK_FILE...]
#       Creates the prefix (kept between runs, so only the first run pays
#       for it), starts its server, puts Tahoma in its Fonts folder as on
#       Windows, and installs the SYSTEM32_FILEs into
#       C:\windows\system32 as the driver installs its display library.
#       STOCK_FILEs go to C:\windows\system32\drellik-test, where tests that
#       change system32 find the originals and the variants they install.
#   wine-prefix.sh stop PREFIX
#       Ends the prefix's server and every Wine process in it.
#
# Wine's helper processes inherit the output of whatever started them and
# live as long as the server; CTest waits for its output pipe to close. So
# the server and the helpers are started here with their output sent to
# /dev/null, and the server stays up between tests (ending 60 s after the
# last one, should the cleanup step never run).
set -eu

command=$1
prefix=$2
shift 2

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY

case "$command" in
setup)
    mkdir -p "$prefix"
    wineserver -p60 </dev/null >/dev/null 2>&1 || true
    wineboot -i </dev/null >/dev/null 2>&1
    system32="$prefix/drive_c/windows/system32"
    stock="$system32/drellik-test"
    if [ ! -d "$system32" ]; then
        echo "wine-prefix.sh: no system32 in $prefix" >&2
        exit 1
    fi
    # Windows keeps Tahoma, the dialogs' face, in its Fonts folder; Wine
    # keeps its own copy in its data folder, where Qt's font database does
    # not find it. Only the regular face: Wine's bold one is bold in its
    # embedded bitmaps alone, its outlines, which Qt draws, are regular;
    # without it the regular face is drawn emboldened. Prefixes made before
    # may still hold it.
    fonts="$prefix/drive_c/windows/Fonts"
    cp -f /usr/share/wine/fonts/tahoma.ttf "$fonts/"
    rm -f "$fonts/tahomabd.ttf"
    rm -rf "$stock"
    mkdir -p "$stock"
    target=$system32
    for file in "$@"; do
        if [ "$file" = "--" ]; then
            target=$stock
            continue
        fi
        cp -f "$file" "$target/"
        # The originals of installed files are kept too, to be put back.
        if [ "$target" = "$system32" ]; then
            cp -f "$file" "$stock/"
        fi
    done
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
*)
    echo "usage: wine-prefix.sh setup|stop PREFIX [FILE...]" >&2
    exit 2
    ;;
esac
