#!/usr/bin/env bash
# Installs the Debian packages of scripts/package.sh into a throwaway Debian 12 root (debootstrap
# from Debian's archive, then chroot; needs root and the network) and runs the installed program
# there: --version, --help, man -w, and a conversion of the test SQL Server's sample shop. First the
# package zandolin, then zandolin-cli in its place. The root is removed at the end.
#   scripts/package-test.sh
#   ZANDOLIN_DEBIAN_MIRROR   the archive to debootstrap from (default http://deb.debian.org/debian)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
mirror=${ZANDOLIN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
started=$(date +%s)

if [ "$(id -u)" -ne 0 ]; then
    echo "package-test.sh: debootstrap and chroot need root" >&2
    exit 2
fi
scripts/setup.sh # debootstrap, sqlite3
gui_deb=$(ls build-package/zandolin_*.deb 2>/dev/null | head -n 1)
cli_deb=$(ls build-package-cli/zandolin-cli_*.deb 2>/dev/null | head -n 1)
if [ -z "$gui_deb" ] || [ -z "$cli_deb" ]; then
    echo "package-test.sh: no packages in build-package*/: run scripts/package.sh first" >&2
    exit 2
fi

step() { printf '\n== %s (%ss)\n' "$*" "$(($(date +%s) - started))"; }
fail() {
    echo "package-test.sh: FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d /tmp/zandolin-package-test.XXXXXX)
root="$work/root"
server_started=
cleanup() {
    [ -z "$server_started" ] || XDG_RUNTIME_DIR="$work" scripts/test-sqlserver.sh stop || true
    # The mounts go first, so that removing the root can never reach into the host's folders.
    if mountpoint -q "$root/proc" 2>/dev/null; then umount "$root/proc"; fi
    if ! grep -q " $work/" /proc/mounts; then rm -rf --one-file-system "$work"; else
        echo "package-test.sh: $work still has mounts; left in place" >&2
    fi
}
trap cleanup EXIT

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

step "debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap"; }
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$gui_deb" "$cli_deb" "$root/tmp/"
# man-db only serves the test's "man -w"; the package itself gets nothing beyond its dependencies.
{ in_root apt-get update -q && in_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends man-db; } >"$work/man-db.log" 2>&1 ||
    { tail -n 20 "$work/man-db.log" >&2; fail "apt-get install man-db"; }

step "apt-get install ./$(basename "$gui_deb") (its dependencies only, no recommended packages)"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "/tmp/$(basename "$gui_deb")" >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log" >&2; fail "install"; }
grep -E "^[0-9]+ upgraded, [0-9]+ newly installed" "$work/install.log" || true

step "test SQL Server with the sample shop"
read -r port user password database < <(XDG_RUNTIME_DIR="$work" scripts/test-sqlserver.sh start sample.sql)
server_started=1

# The installed program in the root: the version of every library, the usage, its manual pages and
# a conversion of the whole schema dbo into a new SQLite file through a saved session.
check_installed() { # package qt-version-pattern
    local package=$1 qt=$2 version help target=/root/shop.sqlite
    step "$package: zandolin --version"
    version=$(in_root zandolin --version) || fail "$package: --version"
    echo "$version"
    grep -qE "^zandolin [0-9]" <<<"$version" || fail "$package: no program version"
    for library in "SQLite +3\." "SQLCipher +[0-9]" "FreeTDS +1\." "unixODBC +2\." "libssh +0\." "Qt +$qt"; do
        grep -qE "^  $library" <<<"$version" || fail "$package: --version lacks $library"
    done

    step "$package: zandolin --help, man -w"
    help=$(in_root zandolin --help) || fail "$package: --help"
    grep -q "write_script=" <<<"$help" || fail "$package: --help lacks write_script="
    [ "$(in_root man -w zandolin)" = /usr/share/man/man1/zandolin.1.gz ] || fail "$package: man -w zandolin"
    [ "$(in_root man -w 5 zandolin-session)" = /usr/share/man/man5/zandolin-session.5.gz ] ||
        fail "$package: man -w 5 zandolin-session"

    step "$package: a conversion of the sample shop from the installed program"
    rm -f "$root$target" "$root/root/shop.log"
    cat >"$root/root/shop.ula" <<EOF
[Load]
ConvertType=TableSetToTableSet
SourceType=TableSet
DestType=TableSet
SourceSchema=dbo
LoadType=Replace
TableMaps=-1;Customers;To Be Created|-1;Products;To Be Created|-1;Orders;To Be Created
EOF
    in_root zandolin mssql_server=127.0.0.1 mssql_port="$port" mssql_auth=server mssql_username="$user" \
        mssql_password="$password" mssql_database="$database" sqlite_database="$target" \
        session=/root/shop.ula logfile=/root/shop.log || { cat "$root/root/shop.log" >&2; fail "$package: conversion"; }
    for table in Customers Products Orders; do
        rows=$(sqlite3 "$root$target" "select count(*) from $table")
        echo "  $table: $rows rows"
        [ "$rows" -gt 0 ] || fail "$package: $table is empty"
    done
    if grep -q $'\r' "$root/root/shop.log"; then fail "$package: the log has CR LF line ends"; fi
}

check_installed zandolin "6\."
[ -e "$root/usr/share/applications/zandolin.desktop" ] || fail "zandolin: no desktop entry"
ls "$root"/usr/lib/*/qt6/plugins/platforms/libqxcb.so >/dev/null || fail "zandolin: no Qt platform plugin for X11"
step "zandolin: the window run starts (offscreen platform, ended after 5 s)"
status=0
in_root env QT_QPA_PLATFORM=offscreen timeout -k 5 5 zandolin >"$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/window.log" >&2; fail "zandolin: the window run ended by itself ($status)"; }

step "apt-get install ./$(basename "$cli_deb") in place of zandolin"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "/tmp/$(basename "$cli_deb")" >"$work/install-cli.log" 2>&1 || { tail -n 30 "$work/install-cli.log" >&2; fail "install cli"; }
in_root dpkg-query -W -f='${Status}\n' zandolin 2>/dev/null | grep -q "install ok installed" &&
    fail "zandolin-cli did not replace zandolin"
check_installed zandolin-cli "not in this build"

step "package test passed"
