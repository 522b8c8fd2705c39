# SPDX-License-Identifier: MIT
# Sourced by the scripts that cross-build Windows dependencies from Debian's
# sources into a cache outside the work tree.

# Progress lines go to standard error: standard output carries the result.
step() {
    echo "== $(date +%H:%M:%S) $*" >&2
}

# fail LOG: shows the end of a failed step's log and stops.
fail() {
    echo "== failed; the end of $1:" >&2
    tail -n 40 "$1" >&2
    exit 1
}

# Reads the output of a Ninja build run with NINJA_STATUS="[%f/%t] ",
# keeps all of it in LOG and shows one line for every 5 % of the build.
show_ninja_progress() {
    awk -v logfile="$1" '
        { print >> logfile }
        match($0, /^\[[0-9]+\/[0-9]+\]/) {
            split(substr($0, 2, RLENGTH - 2), n, "/")
            pct = int(100 * n[1] / n[2])
            if (pct >= shown + 5) {
                shown = pct - pct % 5
                printf "   %3d %% (%d of %d)\n", pct, n[1], n[2] > "/dev/stderr"
            }
        }'
}

# fetch_debian_source PACKAGE VERSION SUITE DIR
#
# Fetches a Debian source package without touching the machine's own apt
# set-up: apt gets a private sources list, lists and cache under DIR. apt
# checks every file it fetches against the suite's signed index (Debian's
# archive keyring), so nothing unchecked is unpacked. The result, with
# Debian's patches applied, is DIR/PACKAGE.
#
# Some archive mirrors lack a package's .dsc while holding its tarballs;
# then the tarballs (checked all the same) are unpacked and the quilt
# series applied by hand, which is what dpkg-source would do.
fetch_debian_source() {
    local package=$1 version=$2 suite=$3 dir=$4
    local mirror=${DRELLIK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
    mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/download"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
        >"$dir/apt/sources.list"
    local apt_options=(
        -o "Dir::Etc::SourceList=$dir/apt/sources.list" -o Dir::Etc::SourceParts=-
        -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache"
        -o APT::Sandbox::User=root -q
    )
    apt-get "${apt_options[@]}" update || return 1
    (cd "$dir/download" && apt-get "${apt_options[@]}" source --download-only "$package=$version") || true

    local upstream=${version#*:}
    upstream=${upstream%-*}
    local dsc=$dir/download/${package}_${version#*:}.dsc
    local orig debian
    orig=$(ls "$dir/download/${package}_${upstream}".orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1)
    debian=$(ls "$dir/download/${package}_${version#*:}".debian.tar.* 2>/dev/null | head -n1)
    [ -n "$orig" ] && [ -n "$debian" ] || { echo "fetch_debian_source: $package $version not fetched" >&2; return 1; }
    rm -rf "${dir:?}/$package"
    if [ -f "$dsc" ]; then
        dpkg-source -x "$dsc" "$dir/$package" || return 1
        return 0
    fi
    mkdir -p "$dir/$package"
    tar -C "$dir/$package" --strip-components=1 -xf "$orig" || return 1
    tar -C "$dir/$package" -xf "$debian" || return 1
    local series=$dir/$package/debian/patches/series patch
    [ -f "$series" ] || return 0
    while read -r patch _; do
        case "$patch" in '' | '#'*) continue ;; esac
        patch -d "$dir/$package" -p1 --forward --quiet <"$dir/$package/debian/patches/$patch" || return 1
    done <"$series"
}

# Keyed cache directories: with_cached_prefix NAME KEY BUILD_FUNCTION
#
# Prints CACHE/NAME-KEY, building it first when missing: BUILD_FUNCTION
# PREFIX WORK is called to build in the scratch directory WORK and install
# into DESTDIR=WORK/stage, configured for PREFIX. The staged tree is renamed
# into place only at the end, so a build that stops half-way never passes
# for a whole one; other keys of NAME are removed then. A lock keeps two
# runs from building the same thing at once.
with_cached_prefix() {
    local name=$1 key=$2 build=$3
    local cache=${DRELLIK_CACHE_DIR:-/var/cache/drellik}
    local prefix=$cache/$name-$key work=$cache/$name-work
    # Built before: a prefix is only ever there whole, so a run that may not
    # write to the cache (a user's configure after root's) takes it as is.
    if [ -d "$prefix" ]; then
        echo "$prefix"
        return 0
    fi
    mkdir -p "$cache"
    exec 9>"$cache/$name.lock"
    flock 9
    if [ ! -d "$prefix" ]; then
        rm -rf "$work"
        mkdir -p "$work"
        "$build" "$prefix" "$work"
        mv "$work/stage$prefix" "$prefix"
        local old
        for old in "$cache/$name"-*; do
            case "$old" in "$prefix" | "$work" | *.lock) ;; *) rm -rf "$old" ;; esac
        done
        rm -rf "$work"
    fi
    exec 9>&-
    echo "$prefix"
}
