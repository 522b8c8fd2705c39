#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a cross-built Windows program under Wine:
#
#   wine-run.sh PREFIX [--path DIR]... PROGRAM [ARGS...]
#
# Each --path DIR (a host directory, such as Qt's bin) is searched for the
# program's DLLs. Headless unless DRELLIK_WINE_DISPLAY names an X display:
# without DISPLAY, Wine uses its null display driver, which reports one
# display, "\\.\DISPLAY1", at 1024x768, 60 Hz. The exit code is the
# program's.
set -eu
prefix=$1
shift
dll_path=""
while [ "${1:-}" = "--path" ]; do
    dll_path="${dll_path:+$dll_path;}Z:$(printf '%s' "$2" | tr / '\\')"
    shift 2
done
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# Wine would offer to download its .NET and HTML engines into a new prefix,
# and would copy every Start-menu entry an installer makes into the host's
# own menus.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
[ -z "$dll_path" ] || export WINEPATH="$dll_path${WINEPATH:+;$WINEPATH}"
# Wine hands Windows programs no QT_ variable; the same name with a WINE
# prefix arrives without it. QtTest writes to the debugger channel when
# there is no console, so its output is sent to standard error instead.
for variable in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$variable=\"\$$variable\""
done
export WINEQT_FORCE_STDERR_LOGGING=1
# Qt's offscreen platform on Windows reads its fonts from one folder: Wine's
# own, which holds the face the forms are drawn in.
[ -n "${QT_QPA_FONTDIR:-}" ] || export WINEQT_QPA_FONTDIR='Z:\usr\share\wine\fonts'
unset WAYLAND_DISPLAY
if [ -n "${DRELLIK_WINE_DISPLAY:-}" ]; then
    export DISPLAY="$DRELLIK_WINE_DISPLAY"
else
    unset DISPLAY
fi
exec "${DRELLIK_WINE_LOADER:-/usr/lib/wine/wine64}" "$@"
