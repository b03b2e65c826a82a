#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo and the benchmarks need.
# Idempotent: does nothing when everything is already installed.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config clang-format
  libfmt-dev
  # databases
  libsqlite3-dev sqlite3 libsqlcipher0 libsqlcipher-dev
  unixodbc unixodbc-dev tdsodbc freetds-bin
  # platform
  libssh-dev libpcre2-dev nettle-dev
  libsecret-1-dev  # saved logons' passwords in the desktop's keyring
  # GUI
  qt6-base-dev libqscintilla2-qt6-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  openssh-server openssh-client xvfb xauth cron time
  gnome-keyring dbus  # a real keyring on a private session bus
  libssl-dev  # the test SQL Server's TLS
  python3 python3-pyodbc
  clang libclang-rt-14-dev valgrind
  # the Debian packages (scripts/package.sh) and their test in a throwaway root (scripts/package-test.sh)
  dpkg-dev lintian debootstrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# FreeTDS registers its ODBC driver under the name "FreeTDS" only on some releases; make sure it is there.
if ! odbcinst -q -d 2>/dev/null | grep -qx '\[FreeTDS\]'; then
  lib=$(find /usr/lib -name libtdsodbc.so 2>/dev/null | head -n 1)
  if [ -n "$lib" ]; then
    printf '[FreeTDS]\nDescription=FreeTDS ODBC driver\nDriver=%s\n' "$lib" > /tmp/zandolin-freetds.ini
    "${sudo_cmd[@]}" odbcinst -i -d -f /tmp/zandolin-freetds.ini
    rm -f /tmp/zandolin-freetds.ini
  fi
fi
