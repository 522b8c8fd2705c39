#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is needed, builds Drellik and starts it on the simulated
# display driver. Without a desktop session it runs under a virtual X
# server, saves a screenshot of the window and ends it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRELLIK_BUILD_TESTS=OFF >/dev/null
cmake --build build

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/app/drellik
fi
exec scripts/screenshot.sh build/app/drellik build/drellik-screenshot.png
