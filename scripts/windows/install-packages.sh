#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the Windows build and its tests need, when
# missing, so that the Windows leg runs alone. The names are
# scripts/install-deps.sh's "windows" set.
set -euo pipefail
cd "$(dirname "$0")/../.."

release=$(. /etc/os-release && echo "${VERSION_ID:-}")
names=$(scripts/install-deps.sh --list windows "$release")
mapfile -t packages <<<"$names"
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
