#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Drellik with Qt 6 on Debian 13 (trixie) and runs its whole CTest
# suite there, in a root made by mmdebstrap. The root is kept in a cache
# directory named by a key of everything that shapes it, so it is made once
# and made again only when the package list or the way of making it changes.
set -euo pipefail
cd "$(dirname "$0")/.."

# The same cache directory as the Windows leg's prefixes (DRELLIK_CACHE_DIR).
cache=${DRELLIK_CACHE_DIR:-/var/cache/drellik}
ccache_dir=$cache/debian13-ccache
work_tree=$PWD

root_packages() {
    scripts/install-deps.sh --list qt6 13
}

make_root() {
    local target=$1
    mmdebstrap --variant=apt --mode=root --format=directory \
        --aptopt='APT::Install-Recommends "false"' \
        --include="$(root_packages | paste -sd, -)" \
        trixie "$target" http://deb.debian.org/debian
}

root_key() {
    { root_packages; declare -f make_root; } | sha256sum | cut -c1-16
}

# Makes the root aside and renames it into place, so a root that was cut
# short is never used. Making a root and removing stale ones takes the lock
# alone; a run holds it shared until it ends, so no root goes from under it.
ensure_root() {
    local root=$1 building=$1.building
    exec 9>"$cache/debian13-root.lock"
    flock -x 9
    if [ ! -d "$root" ]; then
        echo "Making the Debian 13 root (once per package list, some minutes)"
        rm -rf "$building"
        make_root "$building"
        mv "$building" "$root"
    fi
    local stale
    for stale in "$cache"/debian13-root-*; do
        [ "$stale" = "$root" ] || [ ! -d "$stale" ] || rm -rf --one-file-system "$stale"
    done
    flock -s 9
}

mounted=()
mount_into() {
    local target=$1; shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted=("$target" "${mounted[@]}")
}

unmount_all() {
    local target
    for target in "${mounted[@]}"; do
        umount "$target" || umount -l "$target"
    done
    mounted=()
}

command -v mmdebstrap >/dev/null || scripts/install-deps.sh
echo "Debian 13 leg: the Qt 6 build and its tests in a trixie root"
mkdir -p "$cache" "$ccache_dir"
root=$cache/debian13-root-$(root_key)
ensure_root "$root"

trap unmount_all EXIT
mount_into "$root/proc" -t proc proc
mount_into "$root/dev" --bind /dev
mount_into "$root/dev/pts" --bind /dev/pts
mount_into "$root/drellik" --bind "$work_tree"
mount_into "$root/var/cache/ccache" --bind "$ccache_dir"

chroot "$root" /usr/bin/env -i \
    PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen \
    CCACHE_DIR=/var/cache/ccache CCACHE_BASEDIR=/drellik CCACHE_NOHASHDIR=1 \
    /bin/bash -euo pipefail -c '
        cd /drellik
        cmake --preset debian13 >/dev/null
        cmake --build --preset debian13 -j "$(nproc)"
        ctest --preset debian13 -j "$(nproc)"
    '
