#!/usr/bin/env bash
# Weekly bedtimes with the real binary on a virtual two-monitor desktop (Xvfb, openbox, a tint2
# tray), a real notification server (dunst) and controls found by name through AT-SPI. Each run's
# wall clock is set to a chosen local time (libfaketime, elapsed time untouched, TZ=UTC):
#  - through the settings window, on a Saturday afternoon: the tray's tooltip reads the everyday
#    window; Saturday's and Sunday's own times are typed into their rows, Wednesday is ticked
#    off, and all is saved; the notice line says what was saved, the file holds the days, and
#    the tooltip turns to Saturday's window;
#  - through the schedule: on a Saturday evening that is off, nothing comes at its start (no
#    notice, no overlay) while a run beside it without the evening off is warned and covered;
#    on a Sunday morning whose evening is off, Saturday's window still holds until its end.
# The settings window's picture lands in ARTEFACT_FOLDER as settings-days.png.
#   dbus-run-session -- weekly.sh BINARY ARTEFACT_FOLDER
set -uo pipefail
binary="$(realpath "$1")"
artefacts="$(mkdir -p "$2" && realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$here/virtual-desktop.sh"

work="$(mktemp -d)"
vd_keep() { cp "$work"/weekly-* "$artefacts"/ 2>/dev/null; }
trap vd_cleanup EXIT
export XDG_CONFIG_HOME="$work/config-home"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export TZ=UTC

vd_require faketime:faketime dunst:dunst dbus-monitor:dbus || exit 1
faketime_library="$(dpkg -L libfaketime 2>/dev/null | grep 'libfaketimeMT.so.1$' | head -1)"
if [ -z "$faketime_library" ]; then
    echo "FAIL: missing libfaketimeMT.so.1 (package libfaketime); scripts/install-deps.sh installs it" >&2
    exit 1
fi

# at "YYYY-mm-dd HH:MM:SS" NAME: the binary with its wall clock starting then, on
# $work/weekly-NAME.json, its output in $work/weekly-NAME.out and .err; its pid lands in $pid.
at() {
    env LD_PRELOAD="$faketime_library" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        VESPERLOCK_CONFIG="$work/weekly-$2.json" "$binary" >"$work/weekly-$2.out" \
        2>"$work/weekly-$2.err" &
    pid=$!
    vd_track "$pid"
}
# A configuration with the self-verification code, a window from START to END and, when given,
# the "days" member as JSON.
config() {  # NAME START END [DAYS]
    local file="$work/weekly-$1.json"
    vd_write_verify_config "$file"
    sed -i "s/\"23:30\"/\"$2\"/; s/\"08:00\"/\"$3\"/" "$file"
    if [ -n "${4:-}" ]; then
        sed -i "s/^{\$/{\n  \"days\" : $4,/" "$file"
    fi
}
# Hovers over the tray icon of PID and waits for its tooltip to read TEXT.
tooltip_reads() {  # PID TEXT
    local icon
    icon="$(vd_tray_icon "$1")" || return 1
    # Off the icon first, so that a tooltip still up goes and the next one is made afresh.
    xdotool mousemove 640 780 sleep 0.7 mousemove --window "$icon" 6 6 sleep 0.2 \
        mousemove --window "$icon" 9 9
    vd_atspi wait "$1" "tool tip" "$2" 4
}
# The file's days, as Python's JSON reader gives them.
days_of() { /usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("days"))' "$1"; }

vd_start --wm || exit 1
vd_tray_to_corner
vd_accessible_start || exit 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# --- Saturday differs, through the settings window. ---
config settings 23:30 08:00
# Saturday 20 January 2024, in the afternoon.
at "2024-01-20 14:00:00" settings
settings=$pid
vd_check "on Saturday afternoon the tooltip reads the everyday window" \
    vd_wait_for 20 tooltip_reads "$settings" "Bedtime 23:30–08:00"
vd_tray_choose "$settings" "Settings…"
window="$(xdotool search --sync --onlyvisible --name "Vesperlock Settings" 2>/dev/null | head -1)"
vd_check "Settings… opens the settings window" test -n "$window"
vd_check "the window has a row for Saturday" vd_atspi wait "$settings" text "Saturday bedtime"
vd_atspi type "$settings" text "Saturday bedtime" "23:45"
vd_atspi type "$settings" text "Saturday wake time" "09:30"
vd_atspi type "$settings" text "Sunday bedtime" "22:30"
vd_atspi type "$settings" text "Sunday wake time" "07:00"
vd_atspi click "$settings" "check box" "Wednesday off"
vd_atspi click "$settings" "push button" Save
saved="Saved: bedtime 23:30–08:00; Wednesday off; Saturday 23:45–09:30; Sunday 22:30–07:00"
vd_check "the notice line says what was saved" vd_atspi wait "$settings" label "$saved"
vd_check "the file holds the days that differ: $(days_of "$work/weekly-settings.json")" \
    test "$(days_of "$work/weekly-settings.json")" = "{'sat': {'end': '09:30', 'start': '23:45'}, \
'sun': {'end': '07:00', 'start': '22:30'}, 'wed': {'off': True}}"
xdotool mousemove 10 790
sleep 0.5
import -window "$window" -frame "$artefacts/settings-days.png" 2>/dev/null ||
    import -window "$window" "$artefacts/settings-days.png"
vd_check "the tooltip turns to Saturday's window" \
    vd_wait_for 20 tooltip_reads "$settings" "Bedtime 23:45–09:30"
vd_check "the settings run wrote nothing to standard error" test ! -s "$work/weekly-settings.err"
kill "$settings"
wait "$settings" 2>/dev/null

# --- An evening off, through the schedule. ---
mkdir -p "$work/dunst"
# A configuration of its own: dunst would otherwise read the user's.
printf '[global]\n    font = DejaVu Sans 11\n    width = 360\n    origin = top-right\n    offset = 30x30\n' \
    >"$work/dunst/dunstrc"
dunst -config "$work/dunst/dunstrc" >"$work/weekly-dunst.log" 2>&1 &
vd_track "$!"
vd_wait_for 10 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q true'
dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'" \
    >"$work/weekly-monitor.log" 2>&1 &
vd_track "$!"
sleep 0.5

# Both on Saturday at 21:58:50, 70 seconds before a 22:00 bedtime; one has Saturday evening off.
# Their wake times tell their notices apart.
config off 22:00 23:00 '{"sat": {"off": true}}'
config on 22:00 23:30
at "2024-01-20 21:58:50" off
off=$pid
at "2024-01-20 21:58:50" on
on=$pid
# Sunday's evening off, on Sunday morning 20 seconds before Saturday's window ends.
config morning 23:30 08:00 '{"sun": {"off": true}}'
at "2024-01-21 07:59:40" morning
morning=$pid

vd_check "on a Sunday morning whose evening is off, Saturday's window holds" \
    vd_wait_lines "$work/weekly-morning.out" "OVERLAY screen=" 2 15
vd_check "...and ends at its end, 08:00" vd_wait_lines "$work/weekly-morning.out" "OVERLAY hidden" 1 40
vd_check "beside the evening off, the evening on is warned before its start" \
    vd_wait_for 10 grep -q '"Bedtime in [0-9]* minutes\?"' "$work/weekly-monitor.log"
vd_check "beside the evening off, the evening on is covered at its start" \
    vd_wait_lines "$work/weekly-on.out" "OVERLAY screen=" 2 90
sleep 5
vd_check "on the evening off no overlay came: $(head -c 200 "$work/weekly-off.out")" \
    test ! -s "$work/weekly-off.out"
vd_check "on the evening off its process shows nothing" vd_uncovered "$off"
vd_check "on the evening off no notice came: $(grep -c 'covered until 23:00' "$work/weekly-monitor.log")" \
    test "$(grep -c 'covered until 23:00' "$work/weekly-monitor.log")" = 0
vd_check "the evening on had its two notices: $(grep -c 'member=Notify' "$work/weekly-monitor.log")" \
    test "$(grep -c 'covered until 23:30' "$work/weekly-monitor.log")" = 2 -a \
    "$(grep -c 'member=Notify' "$work/weekly-monitor.log")" = 2
vd_check "the Sunday morning run posted no notice" test "$(grep -c 'covered until 08:00' \
    "$work/weekly-monitor.log")" = 0
vd_check "the runs are alive and wrote nothing to standard error" \
    sh -c "kill -0 $off && kill -0 $on && kill -0 $morning && ! test -s '$work/weekly-off.err' &&
        ! test -s '$work/weekly-on.err' && ! test -s '$work/weekly-morning.err'"

vd_verdict
