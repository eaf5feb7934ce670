# Sourced by the whole-process benchmarks once they have set `repo` and `binary`, with the
# script's own arguments: runs the script again inside a private session bus, then brings up the
# virtual desktop (Xvfb, two monitors, openbox, tint2) and a scratch folder `work`. Processes
# added to `pids` are stopped at exit.
#   source "$repo/bench/bench-desktop.sh" "$@"
[ -x "$binary" ] || { echo "no vesperlock binary at $binary" >&2; exit 1; }

if [ -z "${VESPERLOCK_BENCH_BUS:-}" ]; then
    export VESPERLOCK_BENCH_BUS=1
    exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=../tests/e2e/virtual-desktop.sh
source "$repo/tests/e2e/virtual-desktop.sh"
work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait "${pids[@]}" 2>/dev/null; vd_stop; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

vd_start --wm || exit 1
