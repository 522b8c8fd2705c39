#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the Windows build and its tests need, when
# missing (also listed in scripts/install-deps.sh; repeated so that the
# Windows leg runs alone).
set -euo pipefail

packages=(
    cmake ninja-build ccache meson dpkg-dev patch xz-utils
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    # Debian's moc, uic and rcc serve the Windows build
    qt6-base-dev-tools
    # GoogleTest's sources, built for Windows; the JSON library's headers
    googletest nlohmann-json3-dev
    # the tests under Wine, the program's window on a virtual X server
    wine wine64 fonts-wine xvfb xauth x11-utils xdotool xclip imagemagick
    # the installer and the ZIP
    nsis unzip
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
