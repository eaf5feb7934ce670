#!/usr/bin/env bash
# Launch at login from an installed copy: the autostart entry that "Launch at login" writes starts
# the binary by its resolved absolute path, so an entry written by the installed binary keeps
# working after the build folder is gone. The real binary runs on a virtual desktop; its settings
# window is opened by a second start and the toggle, found by its name, is clicked.
#   dbus-run-session -- autostart.sh BUILD_DIR BINARY
set -euo pipefail
build="$1"
binary="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../e2e/virtual-desktop.sh
source "$here/../e2e/virtual-desktop.sh"

work="$(mktemp -d)"
trap vd_cleanup EXIT

vd_start --wm
# The toggle is found by name on the accessibility bus.
vd_accessible_start
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

hour=$((10#$(date +%H)))
printf '{"start": "%02d:00", "end": "%02d:00"}\n' $(((hour + 2) % 24)) $(((hour + 3) % 24)) \
    >"$work/config.json"
export VESPERLOCK_CONFIG="$work/config.json"
export XDG_CONFIG_HOME="$work/config-home"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset VESPERLOCK_PREVIEW
entry="$XDG_CONFIG_HOME/autostart/vesperlock.desktop"
exec_value() { sed -n 's/^Exec=//p' "$entry" 2>/dev/null | head -n 1; }

# The installed copy, and a copy of the build's binary reached through a symbolic link.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
installed="$work/root/usr/bin/vesperlock"
mkdir "$work/build"
cp "$binary" "$work/build/vesperlock"
ln -s "$work/build/vesperlock" "$work/vesperlock-link"

# turn_on PROGRAM: starts PROGRAM, opens its settings window with a second start, and clicks
# "Launch at login".
turn_on() {
    local program="$1" pid
    "$program" >"$work/run.out" 2>&1 &
    pid=$!
    vd_track "$pid"
    vd_wait_for 15 vd_listening "$XDG_RUNTIME_DIR" || { vd_fail "$program does not listen on a socket"; return; }
    local status=0
    "$program" >"$work/second.out" 2>&1 || status=$?
    [ "$status" = 0 ] || { vd_fail "a second start of $program ended with status $status: $(cat "$work/second.out")"; return; }
    vd_wait_for 10 xdotool search --onlyvisible --name '^Vesperlock Settings$' ||
        { vd_fail "$program opened no settings window"; return; }
    vd_atspi click "$pid" "check box" "Launch at login" ||
        { vd_fail "$program shows no Launch at login"; return; }
    vd_wait_for 3 test -f "$entry" || vd_fail "$program wrote no autostart entry"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
}

echo "== the entry names the resolved path of the running binary"
turn_on "$work/vesperlock-link"
if [ -f "$entry" ]; then
    if desktop-file-validate "$entry"; then :; else vd_fail "desktop-file-validate rejects the entry"; fi
    [ "$(exec_value)" = "$work/build/vesperlock" ] ||
        vd_fail "Exec is '$(exec_value)', not the resolved path $work/build/vesperlock"
fi
rm -f "$entry"

echo "== registered from the installed copy, it keeps working without the build copy"
turn_on "$installed"
[ "$(exec_value)" = "$installed" ] || vd_fail "Exec is '$(exec_value)', not the installed path $installed"
rm -rf "$work/build" "$work/vesperlock-link"
if [ -f "$entry" ]; then
    # Start the session's way: through the entry, as a desktop does at login.
    gio launch "$entry" >/dev/null 2>&1 || vd_fail "gio cannot launch the autostart entry"
    if vd_wait_for 15 sh -c "ps -eo pid=,args= | awk '\$2 == \"$installed\" {found=1} END {exit !found}'"; then
        pid="$(ps -eo pid=,args= | awk -v p="$installed" '$2 == p {print $1; exit}')"
        vd_track "$pid"
        [ "$(readlink "/proc/$pid/exe")" = "$installed" ] ||
            vd_fail "the launched process runs $(readlink "/proc/$pid/exe"), not $installed"
    else
        vd_fail "launching the autostart entry started no $installed"
    fi
fi

if [ "$VD_FAILED" -ne 0 ]; then
    echo "$VD_FAILED check(s) failed" >&2
    [ -f "$entry" ] && cat "$entry" >&2
    exit 1
fi
echo "autostart: ok"
