#!/usr/bin/env bash
# Notices before bedtime, with the real binary and a real notification server (dunst) on a
# private session bus and virtual desktop: with a bedtime window that starts about 70 to 120
# seconds after launch, the early notice arrives at once with the minutes left ("Bedtime in 2
# minutes"), "Bedtime in 1 minute" in the last minute, replacing it, and the overlay follows at
# the start. The code then opens a grace period of two minutes, whose last minute brings "Grace
# ends in 1 minute". Each comes exactly once. A second run beside it, on a session bus without a
# notification service, behaves as it always did.
#   dbus-run-session -- notices.sh BINARY ARTEFACT_FOLDER
set -uo pipefail
binary="$(realpath "$1")"
artefacts="$(mkdir -p "$2" && realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$here/virtual-desktop.sh"

work="$(mktemp -d)"
vd_keep() { cp "$work"/*.err "$work"/monitor.log "$artefacts"/ 2>/dev/null; }
trap vd_cleanup EXIT
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

vd_start --wm || exit 1
vd_gradient_background "$work/background.png"
mkdir -p "$work/dunst"
# A configuration of its own: dunst would otherwise read the user's.
printf '[global]\n    font = DejaVu Sans 11\n    geometry = "360x5-30+30"\n    width = 360\n    origin = top-right\n    offset = 30x30\n' \
    >"$work/dunst/dunstrc"
dunst -config "$work/dunst/dunstrc" >"$work/dunst.log" 2>&1 &
vd_track "$!"
vd_wait_for 10 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q true'
dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'" \
    >"$work/monitor.log" 2>&1 &
vd_track "$!"
sleep 0.5

# A window that starts at the minute after next: between 70 and 120 seconds away, so the
# early notice applies at launch and the one-minute notice comes later.
if [ "$(date +%S)" -ge 50 ]; then sleep 12; fi
starts=$((($(date +%s) / 60 + 2) * 60))
start="$(date -d "@$starts" +%H:%M)"
for run in served unserved; do
    vd_write_verify_config "$work/$run.json"
    sed -i "s/\"23:30\"/\"$start\"/; s/\"08:00\"/\"$(date -d "@$((starts + 7200))" +%H:%M)\"/" \
        "$work/$run.json"
done
# Two minutes of grace: its last minute, and the notice in it, begins a minute after the code.
sed -i 's/"graceMinutes" : 1/"graceMinutes" : 2/' "$work/served.json"
# The early notice counts the minutes left at launch, rounded up; the first tick follows within
# a second or so, well clear of a whole minute before the start.
minutes=$(((starts - $(date +%s) + 59) / 60))
VESPERLOCK_CONFIG="$work/served.json" "$binary" >"$work/served.out" 2>"$work/served.err" &
served=$!
vd_track "$served"
# The same on a bus of its own that has no notification service. The bus daemon is started and
# stopped here, and its output goes nowhere, so that nothing outlives the test holding its output.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus-address" >/dev/null 2>&1 &
vd_track "$!"
vd_wait_for 10 grep -q . "$work/bus-address"
DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus-address")" VESPERLOCK_CONFIG="$work/unserved.json" \
    "$binary" >"$work/unserved.out" 2>"$work/unserved.err" &
unserved=$!
vd_track "$unserved"

# The summary of every Notify call so far (its fourth argument), one a line.
summaries() { awk '/member=Notify/ {line = NR + 4} NR == line {sub(/^ *string /, ""); print}' \
    "$work/monitor.log"; }
posted() { summaries | grep -c "$1"; } # PATTERN: how many summaries match it
early="\"Bedtime in $minutes minutes\""
vd_check "the early notice arrives at launch and says $minutes minutes" vd_wait_for 10 grep -q \
    "$early" "$work/monitor.log"
vd_check "the notices come from Vesperlock" grep -q 'string "Vesperlock"' "$work/monitor.log"
vd_check "the notice says when and how to get past it" grep -q \
    "At $start the screens will be covered until .* press Ctrl+Q to quit Vesperlock" \
    "$work/monitor.log"
vd_check "the one-minute notice arrives in the last minute" vd_wait_for 70 grep -q \
    '"Bedtime in 1 minute"' "$work/monitor.log"
sleep 1
import -window root "$artefacts/notice.png"
# The second call replaces the first: its replaces_id is the id the server gave the first.
replaced="$(grep -A2 'member=Notify' "$work/monitor.log" | grep -o 'uint32 [0-9]*' | sed -n 2p)"
vd_check "the one-minute notice replaces the early one ($replaced)" test "$replaced" != "uint32 0"
vd_check "the overlay follows at the start" vd_wait_for 70 grep -q "OVERLAY screen=1" "$work/served.out"
# Both came a minute or more before the overlay, after which neither applies: a repeat would be
# here by now.
vd_check "the early notice is posted once, with $minutes minutes: $(summaries | paste -sd' ')" \
    test "$(posted '^"Bedtime in [0-9]* minutes"$')" = 1 -a "$(posted "^$early\$")" = 1
vd_check "the one-minute notice is posted once: $(posted '^"Bedtime in 1 minute"$')" \
    test "$(posted '^"Bedtime in 1 minute"$')" = 1
vd_check "without a notification service the overlay comes as always" vd_wait_for 10 grep -q \
    "OVERLAY screen=1" "$work/unserved.out"
vd_check "without a notification service the output is as always" diff <(cut -d' ' -f1-2 \
    "$work/unserved.out") <(printf '%s\n' "OVERLAY screen=0" "OVERLAY screen=1")

# The grace period's notice, once in its last minute. The run without a service is stopped
# first, so that the keyboard goes to the served run's code field.
kill "$unserved"
wait "$unserved" 2>/dev/null
vd_check "the code field has the keyboard" vd_wait_for 10 vd_first_has_keyboard "$served"
xdotool type --delay 20 "$VD_VERIFY_CODE"
xdotool key Return
vd_check "the code opens two minutes of grace" vd_wait_for 5 grep -q "UNLOCK graceSeconds=120" \
    "$work/served.out"
vd_check "the grace notice arrives in the grace's last minute" vd_wait_for 70 grep -q \
    '"Grace ends in 1 minute"' "$work/monitor.log"
# Repeats came a second and six seconds after the first.
sleep 12
vd_check "the grace notice is posted once: $(posted '^"Grace ends in 1 minute"$')" \
    test "$(posted '^"Grace ends in 1 minute"$')" = 1
vd_check "nothing was written to standard error" test ! -s "$work/served.err" -a ! -s "$work/unserved.err"

vd_verdict
