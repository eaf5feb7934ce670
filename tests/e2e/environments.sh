#!/usr/bin/env bash
# What Vesperlock is started with, checked with the real binary: --help and --version with no
# display; no display at all, or a Qt platform nobody sees, refused in one line with a non-zero
# status instead of reporting screens covered; a lone QT_QPA_PLATFORM=wayland in an X11 session;
# one instance per file, whatever link names it; Ctrl+Q on the real keys of a non-Latin layout.
#   dbus-run-session -- environments.sh BINARY
set -euo pipefail
binary="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$here/virtual-desktop.sh"

work="$(mktemp -d)"
trap vd_cleanup EXIT
vd_require setxkbmap:x11-xkb-utils python3:python3

# run NAME VARIABLE=VALUE... -- ARGUMENTS...: runs the binary to its end (at most RUN_SECONDS,
# 20 by default) in the environment given; its status lands in $status.
run() {
    local name="$1" pid
    shift
    local variables=()
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
        variables+=("$1")
        shift
    done
    shift
    env "${variables[@]}" "$binary" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    vd_track "$pid"
    vd_finish "$pid" "${RUN_SECONDS:-20}"
}
lines() { grep -c '' "$1" || true; }
one_line_saying() {  # FILE PATTERN
    [ "$(lines "$1")" = 1 ] && grep -qE "$2" "$1"
}

echo "== no display"
nodisplay=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
run help "${nodisplay[@]}" -- --help
vd_check "--help without a display prints the usage and exits 0 (status $status)" \
    test "$status" = 0 -a -s "$work/help.out"
vd_check "--help's text names --verify" grep -q -- "--verify" "$work/help.out"
run version "${nodisplay[@]}" -- --version
vd_check "--version without a display prints the version and exits 0 ($(cat "$work/version.out"))" \
    grep -qE '^vesperlock [0-9]+\.[0-9]+\.[0-9]+$' "$work/version.out"
run none "${nodisplay[@]}" VESPERLOCK_PREVIEW=1 --
vd_check "a start without any display ends with a non-zero status ($status)" \
    test "$status" != 0 -a "$status" != "still running"
vd_check "it says in one line that Vesperlock needs a graphical session: $(head -c 200 "$work/none.err")" \
    one_line_saying "$work/none.err" 'needs a graphical session'
vd_check "it prints no overlay line" test ! -s "$work/none.out"
run gone -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 VESPERLOCK_PREVIEW=1 --
vd_check "a start on a display that is not there ends in one line and a non-zero status ($status)" \
    one_line_saying "$work/gone.err" 'needs a graphical session'

vd_start --wm
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset VESPERLOCK_PREVIEW WAYLAND_DISPLAY

echo "== a Qt platform nobody sees"
for platform in offscreen minimal vnc linuxfb; do
    vd_write_config "$work/$platform.json" 1234
    run "$platform" QT_QPA_PLATFORM="$platform" VESPERLOCK_PREVIEW=1 \
        VESPERLOCK_CONFIG="$work/$platform.json" --
    vd_check "QT_QPA_PLATFORM=$platform ends with a non-zero status ($status)" \
        test "$status" != 0 -a "$status" != "still running"
    vd_check "QT_QPA_PLATFORM=$platform reports no screen covered" \
        test "$(grep -c OVERLAY "$work/$platform.out" || true)" = 0
    vd_check "QT_QPA_PLATFORM=$platform says why in one line: $(head -c 200 "$work/$platform.err")" \
        one_line_saying "$work/$platform.err" 'needs a graphical session'
done

echo "== QT_QPA_PLATFORM=wayland in an X11 session"
vd_write_config "$work/lone-wayland.json" 1234
vd_preview lone-wayland QT_QPA_PLATFORM=wayland
lone=$pid
vd_check "it covers every monitor through X11" vd_wait_for 15 vd_covered "$lone"
vd_check "it is still running" kill -0 "$lone"
kill "$lone" 2>/dev/null || true
vd_finish "$lone" 5

echo "== one instance per file, whatever names it"
# A runtime folder of its own: an instance ended by a signal above leaves its socket behind.
export XDG_RUNTIME_DIR="$work/run-links"
mkdir -m 700 "$XDG_RUNTIME_DIR"
hour=$((10#$(date +%H)))
mkdir "$work/real"
printf '{"start": "%02d:00", "end": "%02d:00"}\n' $(((hour + 2) % 24)) $(((hour + 3) % 24)) \
    >"$work/real/config.json"
ln -s "$work/real/config.json" "$work/link.json"
ln -s "$work/real" "$work/linked-folder"
env VESPERLOCK_CONFIG="$work/real/config.json" "$binary" >"$work/first.out" 2>&1 &
first=$!
vd_track "$first"
vd_wait_for 15 vd_listening "$XDG_RUNTIME_DIR"
for name in "$work/link.json" "$work/linked-folder/config.json" "$work/real/../real/config.json"; do
    run later VESPERLOCK_CONFIG="$name" --
    vd_check "a start through $(basename "$(dirname "$name")")/$(basename "$name") hands over to the running one (status $status)" \
        test "$status" = 0
done
sockets="$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'vesperlock-*' -printf '%f ')"
vd_check "one socket for the file: $sockets" test "$(wc -w <<<"$sockets")" = 1
vd_check "the first instance still runs" kill -0 "$first"
# The runtime folder removed while it runs: it listens again where a later start now looks.
mv "$XDG_RUNTIME_DIR" "$work/run-links-gone"
rm -rf "$work/run-links-gone"
sleep 2
run after-removal VESPERLOCK_CONFIG="$work/link.json" --
vd_check "after XDG_RUNTIME_DIR was removed, a second start still hands over (status $status)" \
    test "$status" = 0
vd_check "the first instance still runs after that" kill -0 "$first"
kill "$first" 2>/dev/null || true
vd_finish "$first" 5

echo "== a new system time zone, with TZ=:/etc/localtime"
# In a mount namespace of its own, a zone file bound over /etc/localtime stands for the system's
# zone; binding another one over it is the system's zone changing. The bedtime window holds the
# present half-hour either side in UTC: nine hours ahead, in Tokyo, it is over.
zone_run() {
    local from to
    from="$(date -u -d '-30 min' +%H:%M)"
    to="$(date -u -d '+30 min' +%H:%M)"
    printf '{"start": "%s", "end": "%s"}\n' "$from" "$to" >"$work/zone.json"
    unshare --mount --propagation private bash -c '
        set -e
        mount --bind /usr/share/zoneinfo/Etc/UTC /etc/localtime
        TZ=:/etc/localtime VESPERLOCK_CONFIG="$1/zone.json" XDG_RUNTIME_DIR="$1/run-zone" \
            "$2" >"$1/zone.out" 2>"$1/zone.err" &
        pid=$!
        for _ in $(seq 100); do grep -q "OVERLAY screen=1" "$1/zone.out" && break; sleep 0.1; done
        mount --bind /usr/share/zoneinfo/Asia/Tokyo /etc/localtime
        for _ in $(seq 50); do grep -q "OVERLAY hidden" "$1/zone.out" && break; sleep 0.1; done
        kill "$pid"
        wait "$pid" || true' zone-run "$work" "$binary"
}
mkdir -m 700 "$work/run-zone"
if [ -e /usr/share/zoneinfo/Asia/Tokyo ] && unshare --mount true 2>/dev/null; then
    zone_run
    vd_check "inside the window in UTC, the overlay comes" grep -q "OVERLAY screen=1" "$work/zone.out"
    vd_check "the system's zone changed to Tokyo, it goes at the next tick" \
        grep -q "OVERLAY hidden" "$work/zone.out"
else
    vd_fail "zone files (package tzdata) and mount namespaces (run as root) are needed here"
fi

echo "== the keyboard held while the overlay is up"
grabkeys() { /usr/bin/python3 "$here/grabkeys.py" "$@"; }
# A client that held the keyboard before the overlay came, for four seconds.
grabkeys 4 >"$work/before.status" &
holder=$!
vd_track "$holder"
vd_wait_for 5 test -s "$work/before.status"
vd_write_config "$work/grab.json" 1234
vd_preview grab
grab=$pid
vd_wait_for 15 vd_covered "$grab"
vd_check "a grab taken before the overlay came is granted ($(cat "$work/before.status"))" \
    test "$(cat "$work/before.status")" = 0
vd_finish "$holder" 10
# Once it lets go, the overlay holds the keyboard by its next tick: a later grab is refused.
sleep 1.5
vd_check "a grab asked for while the overlay is up is refused ($(grabkeys 0))" \
    test "$(grabkeys 0)" = 1
# The window manager's show-desktop shortcut no longer reaches it, and types nothing.
/usr/bin/python3 "$here/rawkeys.py" 133+40
sleep 0.5
vd_check "Super+D leaves the overlay up" vd_covered "$grab"
xdotool type --delay 20 1234
xdotool key Return
vd_check "the code typed after Super+D unlocks" \
    vd_wait_lines "$work/grab.out" "UNLOCK graceSeconds=" 1 5
# Hidden, it lets go.
vd_check "with the overlay gone the keyboard is free again ($(grabkeys 0))" \
    test "$(grabkeys 0)" = 0
kill "$grab" 2>/dev/null || true
vd_finish "$grab" 5

echo "== Ctrl+Q on the real keys of a Russian layout"
vd_write_config "$work/russian.json" 1234
vd_preview russian
russian=$pid
vd_wait_for 15 vd_covered "$russian"
vd_wait_for 10 vd_first_has_keyboard "$russian"
setxkbmap ru
sleep 0.5
# Control (37) and the key where a US layout has Q (24), which gives Й here.
/usr/bin/python3 "$here/rawkeys.py" 37+24
vd_finish "$russian" 5
vd_check "Control and the key of Q (Й on this layout) quit with status 0 ($status)" test "$status" = 0
setxkbmap us

echo "== a window manager that keeps a window off its monitor"
# An openbox rule puts every Vesperlock window on the first monitor, as xfwm4 does with monitors
# that are not real outputs. The second monitor's window then goes on without the window manager
# and covers its monitor; the self-check passes for that reason, not in spite of a free monitor.
vd_stop || true
sed 's|<applications>|<applications><application class="*esperlock*"><position force="yes"><x>0</x><y>0</y><monitor>1</monitor></position></application>|' \
    /etc/xdg/openbox/rc.xml >"$work/openbox-rc.xml"
VD_OPENBOX_RC="$work/openbox-rc.xml" vd_start --wm
vd_write_verify_config "$work/held.json"
vd_preview held
vd_check "both monitors are covered exactly within seconds" vd_wait_for 10 vd_covered "$pid"
sleep 3
vd_check "and stay covered" vd_covered "$pid"
kill "$pid" 2>/dev/null || true
vd_finish "$pid" 5
vd_write_verify_config "$work/verify.json"
RUN_SECONDS=90 run verify VESPERLOCK_CONFIG="$work/verify.json" -- --verify
vd_check "--verify passes (status $status)" test "$status" = 0
vd_check "it covered both monitors: $(grep VERIFIED "$work/verify.out" || true)" \
    grep -q "^VERIFIED allScreens=2 " "$work/verify.out"

vd_verdict
