#!/bin/sh
# Runs a cross-built Windows program under Wine: wine-run.sh PREFIX PROGRAM [ARGS...]
#
# Headless on purpose: without DISPLAY, Wine uses its null display driver,
# which reports one display, "\\.\DISPLAY1", at 1024x768, 60 Hz. The exit
# code is the program's.
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# Wine would offer to download its .NET and HTML engines into a new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
exec "${DRELLIK_WINE_LOADER:-/usr/lib/wine/wine64}" "$@"
