# Sourced by the bench scripts: a private work folder ($work), the test SQL Server started on its own
# state folder there (so it is ours alone; $port $user $password $database), and a private home,
# so runs neither read nor change the user's settings and recent lists. Everything goes on exit.
# Needs $root (the checkout) and takes the folder's name prefix as $1, the fixture as $2 (default
# bench.sql, the generated tables) and options of the server after them (--packet-delay-ms 5 ...).
work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
server_state="$work/run"
mkdir -p "$server_state" "$work/home/.config"
cleanup() {
    XDG_RUNTIME_DIR="$server_state" "$root/scripts/test-sqlserver.sh" stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

read -r port user password database < <(XDG_RUNTIME_DIR="$server_state" \
    "$root/scripts/test-sqlserver.sh" start "${2:-bench.sql}" ${3:+-- "${@:3}"})
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
