#!/usr/bin/env bash
# One running instance per user and configuration file, checked with the real binary on a virtual
# desktop: a second start hands over to the running one, which opens its settings window, and
# exits 0; "--verify" runs beside it; a socket left by a crash does not stop the next start; a
# temporary folder that is not private to the user is not trusted.
#   dbus-run-session -- single-instance.sh BINARY
set -euo pipefail
binary="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$here/virtual-desktop.sh"

work="$(mktemp -d)"
trap vd_cleanup EXIT
alive() { kill -0 "$1" 2>/dev/null; }
settings_windows() { xdotool search --onlyvisible --name '^Vesperlock Settings$' 2>/dev/null | wc -l; }
has_settings_window() { [ "$(settings_windows)" -ge 1 ]; }
# start NAME [ARGS...]: starts the binary in the background; its pid lands in $last.
start() {
    local name="$1"
    shift
    "$binary" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    last=$!
    vd_track "$last"
}
sockets() { find "$1" -maxdepth 1 -type s -name 'vesperlock-*' | wc -l; }

vd_start --wm

# A bedtime window two hours away, so no overlay covers the screen during the run.
hour=$((10#$(date +%H)))
printf '{"start": "%02d:00", "end": "%02d:00"}\n' $(((hour + 2) % 24)) $(((hour + 3) % 24)) \
    >"$work/config.json"
export VESPERLOCK_CONFIG="$work/config.json"
export XDG_CONFIG_HOME="$work/config-home"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset VESPERLOCK_PREVIEW

echo "== a second start hands over and exits 0"
start first
first=$last
vd_wait_for 15 vd_listening "$XDG_RUNTIME_DIR" || vd_fail "the first instance does not listen in XDG_RUNTIME_DIR"
[ "$(sockets "$XDG_RUNTIME_DIR")" = 1 ] || vd_fail "$(sockets "$XDG_RUNTIME_DIR") sockets in XDG_RUNTIME_DIR, not 1"
has_settings_window && vd_fail "a settings window is open before any second start"

start verify --verify
verify=$last
sleep 1.5
alive "$verify" || vd_fail "a --verify run beside the running instance ended at once"
has_settings_window && vd_fail "a --verify run asked the running instance for its settings window"
kill -9 "$verify" 2>/dev/null || true

start second
vd_finish "$last" 15
[ "$status" = 0 ] || vd_fail "the second start ended with status $status, not 0"
[ ! -s "$work/second.out" ] || vd_fail "the second start wrote to standard output: $(cat "$work/second.out")"
vd_wait_for 10 has_settings_window || vd_fail "the running instance did not open its settings window"
window="$(xdotool search --onlyvisible --name '^Vesperlock Settings$' 2>/dev/null | head -n 1 || true)"
owner="$( [ -n "$window" ] && xdotool getwindowpid "$window" 2>/dev/null || echo none)"
[ "$owner" = "$first" ] || vd_fail "the settings window belongs to process $owner, not the first instance $first"
alive "$first" || vd_fail "the first instance ended"

# The same file named by a relative path is the same configuration.
pushd "$work" >/dev/null
VESPERLOCK_CONFIG=./config.json start third
popd >/dev/null
vd_finish "$last" 15
[ "$status" = 0 ] || vd_fail "a third start, naming the file relative to its folder, ended with status $status"
sleep 0.5
[ "$(settings_windows)" = 1 ] || vd_fail "$(settings_windows) settings windows after a third start, not 1"
[ ! -s "$work/first.out" ] || vd_fail "the running instance wrote to standard output: $(cat "$work/first.out")"

echo "== another configuration file has its own instance"
VESPERLOCK_CONFIG="$work/other.json" start other
other=$last
vd_wait_for 15 vd_listening "$XDG_RUNTIME_DIR" 2 || vd_fail "the instance for another configuration does not listen"
alive "$other" || vd_fail "an instance for another configuration file ended"
[ "$(sockets "$XDG_RUNTIME_DIR")" = 2 ] || vd_fail "$(sockets "$XDG_RUNTIME_DIR") sockets, not one per configuration"
kill -9 "$other"
wait "$other" 2>/dev/null || true

echo "== a socket left by a crash does not stop the next start"
kill -9 "$first"
wait "$first" 2>/dev/null || true
[ "$(sockets "$XDG_RUNTIME_DIR")" -ge 1 ] || vd_fail "the crash left no socket behind, nothing to test"
vd_listening "$XDG_RUNTIME_DIR" && vd_fail "a socket still listens after the crash"
start restarted
restarted=$last
vd_wait_for 15 vd_listening "$XDG_RUNTIME_DIR" || vd_fail "the start after a crash does not listen"
alive "$restarted" || vd_fail "the start after a crash ended : $(cat "$work/restarted.err")"
start after-restart
vd_finish "$last" 15
[ "$status" = 0 ] || vd_fail "a second start after the restart ended with status $status"
vd_wait_for 10 sh -c "xdotool search --onlyvisible --name '^Vesperlock Settings\$' getwindowpid %@ 2>/dev/null | grep -qx '$restarted'" ||
    vd_fail "the restarted instance did not open its settings window"
kill -9 "$restarted"

echo "== without XDG_RUNTIME_DIR, a private folder in the temporary folder"
unset XDG_RUNTIME_DIR
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"
private="$TMPDIR/vesperlock-$(id -u)"
start fallback
fallback=$last
vd_wait_for 15 vd_listening "$private" || vd_fail "nothing listens in $private"
[ "$(sockets "$private")" = 1 ] || vd_fail "$(sockets "$private") sockets in $private, not 1"
[ "$(stat -c %a "$private" 2>/dev/null)" = 700 ] || vd_fail "$private has mode $(stat -c %a "$private" 2>/dev/null), not 700"
start fallback-second
vd_finish "$last" 15
[ "$status" = 0 ] || vd_fail "a second start with the fallback folder ended with status $status"
kill -9 "$fallback"

echo "== a fallback folder others could enter or own is not trusted, and the app still runs"
for setup in "chmod 777" "chown nobody"; do
    export TMPDIR="$work/tmp-${setup// /-}"
    private="$TMPDIR/vesperlock-$(id -u)"
    mkdir -p -m 700 "$private"
    $setup "$private"
    before="$(stat -c '%a %U' "$private")"
    start unguarded-a
    a=$last
    start unguarded-b
    b=$last
    sleep 2
    if alive "$a" && alive "$b"; then :; else vd_fail "with a folder after '$setup' the app did not keep running"; fi
    [ "$(sockets "$private")" = 0 ] || vd_fail "a socket was made in a folder after '$setup'"
    [ "$(stat -c '%a %U' "$private")" = "$before" ] || vd_fail "the folder after '$setup' was altered"
    kill -9 "$a" "$b"
done

echo "== while the overlay is up, a second start leaves the keyboard to the overlay"
export TMPDIR="$work/tmp"
export XDG_RUNTIME_DIR="$work/run-overlay"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# VESPERLOCK_PREVIEW=1 keeps the overlay up for the whole run.
VESPERLOCK_PREVIEW=1 start overlay
overlay=$last
vd_wait_for 15 vd_listening "$XDG_RUNTIME_DIR" || vd_fail "with the overlay up the app does not listen"
vd_wait_for 10 grep -q '^OVERLAY screen=' "$work/overlay.out" || vd_fail "no overlay came up"
sleep 1
start overlay-second
vd_finish "$last" 15
[ "$status" = 0 ] || vd_fail "a second start while the overlay is up ended with status $status"
sleep 1.5
has_settings_window && vd_fail "a settings window opened beneath the overlay"
active="$(xdotool getactivewindow getwindowname 2>/dev/null || true)"
[ "$active" = Vesperlock ] || vd_fail "the active window is '$active', not the overlay"
grep -q '^OVERLAY hidden' "$work/overlay.out" && vd_fail "the overlay went away"
kill -9 "$overlay"
wait "$overlay" 2>/dev/null || true

echo "== without a tray or window manager, the app enforces and a second start opens the settings"
vd_stop || true
vd_start
export XDG_RUNTIME_DIR="$work/run-no-tray"
mkdir -m 700 "$XDG_RUNTIME_DIR"
VESPERLOCK_PREVIEW=1 start no-tray-enforcing
enforcing=$last
vd_wait_for 10 grep -q '^OVERLAY screen=' "$work/no-tray-enforcing.out" || vd_fail "without a tray no overlay came up"
alive "$enforcing" || vd_fail "without a tray the app ended"
kill -9 "$enforcing"
wait "$enforcing" 2>/dev/null || true
start no-tray
no_tray=$last
vd_wait_for 15 vd_listening "$XDG_RUNTIME_DIR" || vd_fail "without a tray the app does not listen"
start no-tray-second
vd_finish "$last" 15
[ "$status" = 0 ] || vd_fail "a second start without a tray ended with status $status"
vd_wait_for 10 has_settings_window || vd_fail "without a tray the second start opened no settings window"
alive "$no_tray" || vd_fail "without a tray the app ended"
kill -9 "$no_tray"

if [ "$VD_FAILED" -ne 0 ]; then
    echo "$VD_FAILED check(s) failed" >&2
    for f in "$work"/*.err; do
        [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; cat "$f" >&2; }
    done
    exit 1
fi
echo "single instance: ok"
