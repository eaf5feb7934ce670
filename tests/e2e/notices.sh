#!/usr/bin/env bash
# Notices before bedtime, with the real binary and a real notification server (dunst) on a
# private session bus and virtual desktop: with a bedtime window that starts about 70 to 120
# seconds after launch, "Bedtime in 10 minutes" arrives at once, "Bedtime in 1 minute" in the
# last minute, replacing it, and the overlay follows at the start. A second run beside it, on a
# session bus without a notification service, behaves as it always did.
#   dbus-run-session -- notices.sh BINARY ARTEFACT_FOLDER
set -uo pipefail
binary="$(realpath "$1")"
artefacts="$(mkdir -p "$2" && realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$here/virtual-desktop.sh"

work="$(mktemp -d)"
trap vd_cleanup EXIT
keep() { cp "$work"/*.err "$work"/monitor.log "$artefacts"/ 2>/dev/null; }
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

vd_start --wm || exit 1
convert -size 2080x800 gradient:'#2b5876'-'#4e4376' "$work/background.png"
display -window root "$work/background.png"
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

# A window that starts at the minute after next: between 60 and 120 seconds away, so the
# ten-minute notice applies at launch and the one-minute notice comes later.
if [ "$(date +%S)" -ge 50 ]; then sleep 12; fi
start="$(date -d '+2 minutes' +%H:%M)"
for run in served unserved; do
    vd_write_config "$work/$run.json" cjnxhzjv-uzqavjro
    sed -i "s/\"23:30\"/\"$start\"/; s/\"08:00\"/\"$(date -d '+2 hours' +%H:%M)\"/" "$work/$run.json"
done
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
vd_track "$!"

summaries() { grep -A4 'member=Notify' "$work/monitor.log" | grep -o 'string "Bedtime in [^"]*"'; }
vd_check "the ten-minute notice arrives at launch" vd_wait_for 10 grep -q '"Bedtime in 10 minutes"' \
    "$work/monitor.log"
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
vd_check "the one-minute notice replaces the ten-minute one ($replaced)" test "$replaced" != "uint32 0"
vd_check "each notice is posted once" test "$(summaries | wc -l)" = 2
vd_check "the overlay follows at the start" vd_wait_for 70 grep -q "OVERLAY screen=1" "$work/served.out"
vd_check "without a notification service the overlay comes as always" vd_wait_for 10 grep -q \
    "OVERLAY screen=1" "$work/unserved.out"
vd_check "without a notification service the output is as always" diff <(cut -d' ' -f1-2 \
    "$work/unserved.out") <(printf '%s\n' "OVERLAY screen=0" "OVERLAY screen=1")
vd_check "nothing was written to standard error" test ! -s "$work/served.err" -a ! -s "$work/unserved.err"

keep
vd_verdict
