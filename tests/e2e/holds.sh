#!/usr/bin/env bash
# What the overlay withstands, checked with the real binary on a virtual two-monitor desktop
# (Xvfb, openbox, tint2): windows closed, minimised, unmapped or moved by others, the desktop
# shown, a file dialog open at bedtime, monitors attached and removed, closed or stuck standard
# output, processes squatting on the single-instance socket, a huge configuration file, launch at
# login without a configuration folder, and a save that was killed.
#   dbus-run-session -- holds.sh BINARY
set -uo pipefail
binary="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$here/virtual-desktop.sh"

work="$(mktemp -d)"
trap vd_cleanup EXIT
export XDG_CONFIG_HOME="$work/config-home"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
first="0 0 1280 800"
second="1280 0 800 600"
holds() { vd_covered "$1" && vd_first_has_keyboard "$1"; }
lines() { wc -l <"$1"; }
# A configuration with the self-verification code whose bedtime window holds now (or not).
config() {  # FILE inside|outside
    vd_write_verify_config "$1"
    if [ "$2" = inside ]; then
        sed -i "s/\"23:30\"/\"$(date -d '-5 min' +%H:%M)\"/; s/\"08:00\"/\"$(date -d '+3 hours' +%H:%M)\"/" "$1"
    else
        sed -i "s/\"23:30\"/\"$(date -d '+3 hours' +%H:%M)\"/; s/\"08:00\"/\"$(date -d '+4 hours' +%H:%M)\"/" "$1"
    fi
}

vd_start --wm || exit 1
vd_tray_to_corner
# Menu items and form fields are found by name on the accessibility bus.
vd_accessible_start || exit 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# --- Windows displaced by the window manager or another client come back, silently. ---
config "$work/displaced.json" outside
vd_preview displaced
vd_check "the overlay comes up and takes the keyboard" vd_wait_for 15 holds "$pid"
displace() {  # ACTION
    case "$1" in
    "Alt+F4") xdotool key alt+F4 ;;
    "Alt+Space, Close") xdotool key alt+space && sleep 0.5 && xdotool key c ;;
    "minimise the first") xdotool windowminimize "$(vd_window_at "$pid" "$first")" ;;
    "minimise the second") xdotool windowminimize "$(vd_window_at "$pid" "$second")" ;;
    "unmap the first") xdotool windowunmap "$(vd_window_at "$pid" "$first")" ;;
    "unmap the second") xdotool windowunmap "$(vd_window_at "$pid" "$second")" ;;
    "move the second onto the first") xdotool windowmove "$(vd_window_at "$pid" "$second")" 0 0 ;;
    "Super+D (show desktop)") xdotool key super+d ;;
    esac
}
for action in "Alt+F4" "Alt+Space, Close" "minimise the first" "minimise the second" "unmap the first" \
    "unmap the second" "move the second onto the first" "Super+D (show desktop)"; do
    before="$(lines "$work/displaced.out")"
    displace "$action"
    sleep 0.3
    vd_check "$action: both monitors are covered again, the code field has the keyboard" \
        vd_wait_for 5 holds "$pid"
    vd_check "$action: nothing printed" test "$(lines "$work/displaced.out")" = "$before"
done
# A window opened after all that still lies beneath the overlay.
xmessage -geometry 300x100+200+200 "opened afterwards" &
vd_track "$!"
# xmessage sets no _NET_WM_PID: found by its name.
later="$(xdotool search --sync --onlyvisible --name '^xmessage$' | head -1)"
sleep 1
vd_check "a window opened afterwards does not take the keyboard" vd_wait_for 5 holds "$pid"
# Its place in the window manager's stacking order, bottom first, against the overlay's windows.
stacked_below() {  # LATER_WINDOW OVERLAY_PID
    local stacking later_window overlay_window
    stacking="$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | cut -d'#' -f2)"
    later_window="$(printf '0x%x' "$1")"
    for geometry in "$first" "$second"; do
        overlay_window="$(printf '0x%x' "$(vd_window_at "$2" "$geometry")")"
        echo "$stacking" | awk -v a="$later_window" -v b="$overlay_window" \
            '{for (i = 1; i <= NF; i++) {if ($i == a) pa = i; if ($i == b) pb = i}}
             END {exit !(pa && pb && pa < pb)}' || return 1
    done
}
vd_check "a window opened afterwards lies beneath both overlay windows" stacked_below "$later" "$pid"
# While the overlay holds the keyboard the window manager's menu never opens, and the C meant for
# it above went into the code field: emptied first, as a user seeing a stray dot would.
xdotool key ctrl+a BackSpace
xdotool type --delay 20 "$VD_VERIFY_CODE"
xdotool key Return
vd_check "the code still unlocks" vd_wait_for 5 grep -q "UNLOCK graceSeconds=60" "$work/displaced.out"
kill "$pid"

# --- Monitors attached and removed while the overlay is up. ---
config "$work/monitors.json" outside
vd_preview monitors
vd_wait_for 15 holds "$pid"
xrandr --setmonitor THIRD 800/211x200/53+1280+600 none >/dev/null
vd_check "an attached monitor is covered" vd_wait_for 5 vd_covers "$pid" "$first" "$second" "1280 600 800 200"
vd_check "the overlay is rebuilt for three monitors" vd_wait_for 5 grep -qx \
    "OVERLAY screen=2 frame=(1280.0, 600.0, 800.0, 200.0)" "$work/monitors.out"
xrandr --delmonitor THIRD >/dev/null
sleep 1
vd_check "a removed monitor's window is gone" vd_wait_for 5 sh -c \
    "! xdotool search --onlyvisible --pid $pid 2>/dev/null | while read -r id; do
        xwininfo -id \$id | grep -q 'Absolute upper-left Y:  600' && echo found; done | grep -q found"
vd_check "the remaining monitors are covered" vd_wait_for 5 vd_covered "$pid"
# A change less than a second after the last rebuild is rebuilt for once the second is up.
monitor_lines() {
    diff <(cut -d' ' -f1-2 "$work/monitors.out") <(printf '%s\n' "OVERLAY screen=0" \
        "OVERLAY screen=1" "OVERLAY hidden" "OVERLAY screen=0" "OVERLAY screen=1" \
        "OVERLAY screen=2" "OVERLAY hidden" "OVERLAY screen=0" "OVERLAY screen=1")
}
vd_check "the monitor changes printed hidden and screen lines" vd_wait_for 3 monitor_lines
vd_check "the monitor changes printed nothing more" monitor_lines
kill "$pid"

# --- A file dialog open at bedtime: the code and Ctrl+Q still work. ---
# The process's visible file dialog (Qt's is titled "Open"), by its exact title.
file_dialog() {  # PID
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Open ] && echo "$id" && return 0
    done
    return 1
}
dialog_gone() { ! file_dialog "$1" >/dev/null; }
for key in code ctrl+q; do
    config "$work/dialog-$key.json" outside
    VESPERLOCK_CONFIG="$work/dialog-$key.json" "$binary" >"$work/dialog-$key.out" 2>&1 &
    pid=$!
    vd_track "$pid"
    sleep 2
    # A second start opens the running one's settings window.
    VESPERLOCK_CONFIG="$work/dialog-$key.json" "$binary" >/dev/null 2>&1
    vd_atspi click "$pid" "push button" "Import config.json…"
    vd_check "($key) Import opens its file dialog" vd_wait_for 5 file_dialog "$pid"
    config "$work/dialog-$key.json" inside
    vd_check "($key) bedtime comes with the dialog open: both monitors covered" \
        vd_wait_for 5 holds "$pid"
    vd_check "($key) the dialog is closed" vd_wait_for 5 dialog_gone "$pid"
    if [ "$key" = code ]; then
        xdotool type --delay 20 "$VD_VERIFY_CODE"
        xdotool key Return
        vd_check "(code) the code unlocks" vd_wait_for 5 grep -q "UNLOCK" "$work/dialog-$key.out"
        kill "$pid"
    else
        xdotool key ctrl+q
        vd_finish "$pid" 5
        vd_check "(ctrl+q) Ctrl+Q exits with status 0 ($status)" test "$status" = 0
    fi
done

# --- Standard output closed, or a pipe nobody reads; standard error closed. ---
config "$work/closed.json" outside
env VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/closed.json" "$binary" >&- 2>/dev/null &
pid=$!
vd_track "$pid"
vd_check "with standard output closed the overlay comes up" vd_wait_for 15 holds "$pid"
xdotool key ctrl+q
vd_finish "$pid" 5
vd_check "with standard output closed Ctrl+Q exits with status 0 ($status)" test "$status" = 0

vd_write_config "$work/wrong.json" not-the-verification-code
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/wrong.json" "$binary" --verify >/dev/null 2>&- &
pid=$!
vd_track "$pid"
vd_finish "$pid" 20
vd_check "with standard error closed a failing --verify exits non-zero ($status)" \
    test "$status" != 0 -a "$status" != "still running"

mkfifo "$work/stuck"
sleep 600 <"$work/stuck" &
vd_track "$!"
# Fill the pipe to the brim, as a reader that stopped reading leaves it.
dd if=/dev/zero of="$work/stuck" bs=4096 count=64 oflag=nonblock 2>/dev/null
config "$work/stuck.json" outside
env VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/stuck.json" "$binary" >"$work/stuck" 2>/dev/null &
pid=$!
vd_track "$pid"
vd_check "with a full pipe as standard output the overlay comes up" vd_wait_for 15 holds "$pid"
sed -i 's/Time to sleep/Rebuilt with nobody reading/' "$work/stuck.json"
sleep 2
vd_check "with a full pipe a rebuilt overlay comes up again" vd_wait_for 5 holds "$pid"
xdotool key ctrl+q
vd_finish "$pid" 5
vd_check "with a full pipe Ctrl+Q exits with status 0 ($status)" test "$status" = 0

# --- The single-instance socket held by a stopped instance, or by something else. ---
socket_for() {  # CONFIG
    printf '%s/vesperlock-%s-%s.socket' "$XDG_RUNTIME_DIR" "$(id -u)" \
        "$(printf '%s' "$(realpath "$1")" | sha256sum | cut -c1-16)"
}
config "$work/stopped.json" outside
VESPERLOCK_CONFIG="$work/stopped.json" "$binary" >/dev/null 2>&1 &
stopped=$!
vd_track "$stopped"
vd_wait_for 10 test -S "$(socket_for "$work/stopped.json")"
sleep 1
kill -STOP "$stopped"
vd_preview stopped
vd_check "a start beside a stopped instance enforces" vd_wait_for 15 holds "$pid"
vd_check "a start beside a stopped instance keeps running" kill -0 "$pid"
kill "$pid"
kill -CONT "$stopped"
kill "$stopped"

config "$work/squatted.json" outside
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
time.sleep(600)' "$(socket_for "$work/squatted.json")" &
vd_track "$!"
vd_wait_for 10 test -S "$(socket_for "$work/squatted.json")"
vd_preview squatted
vd_check "a start beside a process squatting on its socket enforces" vd_wait_for 15 holds "$pid"
kill "$pid"

# --- A configuration file of 200 MB. ---
config "$work/huge.json" outside
truncate -s 200M "$work/huge.json"
vd_preview huge
vd_check "with a 200 MB configuration the overlay comes up" vd_wait_for 15 holds "$pid"
sleep 3
rss="$(vd_rss_kb "$pid")"
vd_check "with a 200 MB configuration it stays small (${rss} kB resident)" test "$rss" -lt 150000
xdotool key ctrl+q
vd_finish "$pid" 5
vd_check "with a 200 MB configuration Ctrl+Q exits with status 0 ($status)" test "$status" = 0

# --- The wall clock set back during a grace period, or on during a preview. ---
# libfaketime moves only this process's wall clock (the file holds the offset); elapsed time
# runs on untouched.
faketime_library="$(dpkg -L libfaketime 2>/dev/null | grep 'libfaketimeMT.so.1$' | head -1)"
echo "+0" >"$work/offset"
# A command prefix, not a function: started in the background, "$!" is then Vesperlock itself.
with_offset=(env LD_PRELOAD="$faketime_library" FAKETIME_TIMESTAMP_FILE="$work/offset"
    FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1)
vd_write_verify_config "$work/clock-grace.json"
# A window wide enough to hold the time an hour either way.
sed -i "s/\"23:30\"/\"$(date -d '-2 hours' +%H:%M)\"/; s/\"08:00\"/\"$(date -d '+3 hours' +%H:%M)\"/" \
    "$work/clock-grace.json"
"${with_offset[@]}" VESPERLOCK_CONFIG="$work/clock-grace.json" "$binary" >"$work/clock-grace.out" 2>&1 &
pid=$!
vd_track "$pid"
vd_check "the clock test's overlay comes up" vd_wait_for 15 holds "$pid"
xdotool type --delay 20 "$VD_VERIFY_CODE"
xdotool key Return
vd_check "the clock test's code unlocks" vd_wait_for 5 grep -q UNLOCK "$work/clock-grace.out"
unlocked=$SECONDS
echo "-1h" >"$work/offset"
sleep 50
vd_check "the clock set back an hour: the grace of a minute is still running at 50 s" \
    test -z "$(vd_window_at "$pid" "$first")"
vd_check "the clock set back an hour: the overlay is back after the grace's minute" \
    vd_wait_for $((75 - (SECONDS - unlocked))) vd_covered "$pid"
kill "$pid"

echo "+0" >"$work/offset"
config "$work/clock-preview.json" outside
"${with_offset[@]}" VESPERLOCK_CONFIG="$work/clock-preview.json" "$binary" >/dev/null 2>&1 &
pid=$!
vd_track "$pid"
vd_tray_choose "$pid" "Preview (10 seconds)"
vd_check "the preview comes up" vd_wait_for 5 vd_covered "$pid"
echo "+1h" >"$work/offset"
sleep 5
vd_check "the clock set on an hour: the ten-second preview is still up at 5 s" vd_covered "$pid"
vd_check "the clock set on an hour: the preview ends after its ten seconds" \
    vd_wait_for 10 sh -c "! xdotool search --onlyvisible --pid $pid 2>/dev/null | while read -r id; do
        xwininfo -id \$id | grep -q 'Width: 1280' && echo found; done | grep -q found"
kill "$pid"
echo "+0" >"$work/offset"

# --- Settings: launch at login without a configuration folder; a save after a killed one. ---
mkdir "$work/cwd" "$work/settings"
config "$work/settings/config.json" outside
# What a save killed before its rename leaves beside the file.
echo '{"half' >"$work/settings/.config.json.Ab12Cd"
without_folder=(env -C "$work/cwd" -u XDG_CONFIG_HOME HOME=relative
    VESPERLOCK_CONFIG="$work/settings/config.json" "$binary")
"${without_folder[@]}" >/dev/null 2>&1 &
pid=$!
vd_track "$pid"
sleep 2
"${without_folder[@]}" >/dev/null 2>&1
vd_atspi click "$pid" "check box" "Launch at login"
sleep 1
vd_check "launch at login without a configuration folder writes nothing" \
    test -z "$(ls -A "$work/cwd")"
vd_atspi click "$pid" "push button" Save
vd_check "a save removes what a killed save left" vd_wait_for 5 test ! -e "$work/settings/.config.json.Ab12Cd"
vd_check "the save itself went through (the file is rewritten in its own layout)" grep -q '"graceMinutes": 1' "$work/settings/config.json"
kill "$pid"

vd_verdict
