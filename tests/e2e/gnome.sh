#!/usr/bin/env bash
# Vesperlock on the whole GNOME Shell desktop, headless with two outputs of different sizes, in
# namespaces of its own: the tray icon through the AppIndicator extension, a notice through the
# shell's notification service, the overlay over both outputs and the top bar, the overview
# opened above it (where the tray menu's pause item refuses), the code, Ctrl+Q and
# self-verification. Keys reach the overlay through the shell's remote-desktop service, as a
# keyboard's do; screenshots come from the shell itself.
#   gnome.sh BINARY ARTEFACTS
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=compositor.sh
source "$here/compositor.sh"
wl_enter_namespace "$@"

began=$SECONDS
binary="$(realpath "$1")"
artefacts="$2"
mkdir -p "$artefacts"
artefacts="$(realpath "$artefacts")"
wl_private_tmp
artefacts="$(wl_host_path "$artefacts")"
# The test's own files, wherever the private /tmp now hides them from.
here="$(wl_host_path "$here")"
VD_DIR="$(wl_host_path "$VD_DIR")"
if ! /usr/bin/python3 -c 'import gi' 2>/dev/null; then
    echo "FAIL: missing the Python module gi (package python3-gi); scripts/install-deps.sh installs it" >&2
    exit 1
fi
vd_require dbus-monitor:dbus-bin convert:imagemagick || exit 1
cp "$(wl_host_path "$binary")" /tmp/vesperlock
cp "$here/gnome-shell.py" /tmp/gnome-shell.py
work=/tmp/wl-work
mkdir "$work"
keep() {
    local name
    for name in "$work"/*.out "$work"/*.err "$work"/monitor.log /tmp/compositor.log; do
        [ -f "$name" ] && cp "$name" "$artefacts/gnome-$(basename "$name")"
    done
}
trap 'status=$?; keep; for p in "${VD_STARTED[@]}"; do kill -9 "$p" 2>/dev/null; done; wl_stop; exit $status' EXIT
# Ended by a signal, the script says so: the EXIT trap alone would end it without a word.
# shellcheck disable=SC2064 # the signal named now, as each trap is set
for signal in HUP INT TERM; do
    trap "echo 'FAIL: gnome.sh was ended by SIG$signal' >&2; exit 1" "$signal"
done

shell() { /usr/bin/python3 /tmp/gnome-shell.py "$@"; }
start() {  # NAME [VARIABLE=VALUE...] [-- ARGUMENT...]: Vesperlock with $work/NAME.json, its
    local name="$1" variables=()  # output in $work/NAME.out; sets pid
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        variables+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    "${WL_RUN[@]}" VESPERLOCK_CONFIG="$work/$name.json" "${variables[@]}" /tmp/vesperlock "$@" \
        >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    vd_track "$pid"
}
has_line() { grep -qxF -- "$2" "$work/$1.out"; }
# The brightest channel value (0 to 255) in a rectangle of a screenshot.
brightest() {  # IMAGE "W H X Y"
    local w h x y
    read -r w h x y <<<"$2"
    convert "$1" -crop "${w}x$h+$x+$y" +repage -format '%[fx:round(255*maxima)]' info:
}
# Places that show the desktop or the top bar's text unless something covers them: a corner of
# each output, clear of the overlay's own text, and the top bar's ends at y 2 to 22 (its middle
# holds the shell's notification banners, drawn above every window).
first_output="300 120 20 660"
second_output="300 180 1300 400"
bar_left="380 20 0 2"
bar_right="300 20 960 2"
places=("$first_output" "$second_output" "$bar_left" "$bar_right")
dark() {  # IMAGE: every place as dark as the overlay's fill
    local place
    for place in "${places[@]}"; do
        [ "$(brightest "$1" "$place")" -le 40 ] || return 1
    done
}
shows_desktop() {  # IMAGE: the outputs show the desktop and the top bar its text
    [ "$(brightest "$1" "$first_output")" -gt 60 ] && [ "$(brightest "$1" "$second_output")" -gt 60 ] &&
        [ "$(brightest "$1" "$bar_left")" -gt 200 ] && [ "$(brightest "$1" "$bar_right")" -gt 200 ]
}
shot_dark() { shell screenshot "$1" && dark "$1"; }  # FILE
shot_desktop() { shell screenshot "$1" && shows_desktop "$1"; }  # FILE
describe() {  # IMAGE: what each place shows, for a failure's message
    local place out=""
    for place in "${places[@]}"; do
        out+="$(brightest "$1" "$place" 2>/dev/null || echo -) "
    done
    echo "brightest: first output, second output, bar left, bar right = $out"
}

wl_start gnome
# --- The shell itself. ---
vd_check "the shell shows two outputs, 1280x800 and 800x600 beside it" \
    test "$(shell outputs | paste -sd,)" = "0 0 1280 800,1280 0 800 600"
vd_check "the shell's notification service takes the notices" sh -c "gdbus call --session \
    --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.Notifications.GetServerInformation | grep -q \"'gnome-shell'\""
echo "GNOME Shell is up after $((SECONDS - began)) s"

# Self-verification takes a minute, most of it a grace period with its overlay hidden: it runs
# beside the rest, which is over before its overlay comes back.
vd_write_verify_config "$work/verify.json"
start verify VESPERLOCK_PREVIEW=1 -- --verify
verify=$pid

# --- The tray icon and a notice: a bedtime five minutes ahead, so the early notice is due. ---
# Every Notify call; the shell's service hands each on to the shell with the sender's pid.
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
    >"$work/monitor.log" 2>&1 &
vd_track "$!"
vd_wait_for 10 grep -q member=NameLost "$work/monitor.log"
vd_write_verify_config "$work/notice.json"
now=$(date +%s)
sed -i "s/\"23:30\"/\"$(date -d "@$((now + 300))" +%H:%M)\"/;
    s/\"08:00\"/\"$(date -d "@$((now + 7500))" +%H:%M)\"/" "$work/notice.json"
start notice
notice=$pid
registered() { shell items | grep "^$1 " >/dev/null; }  # PID
vd_check "the icon is registered with the tray (the StatusNotifierWatcher lists its process)" \
    vd_wait_for 30 registered "$notice"
echo "  registered items, PID SERVICE PATH: $(shell items | paste -sd,)"
# The summary of each Notify call that reached the shell from PID: the service's calls on to
# the shell carry the sender's pid among their hints.
summaries() {  # PID
    awk -v pid="$1" '
        function flush() { if (notify && from == pid) print summary }
        /^[a-z]/ { flush(); notify = /member=Notify/; n = 0; from = ""; hint = 0; next }
        /^   string / && ++n == 3 { summary = $0; sub(/^   string /, "", summary) }
        /"sender-pid"/ { hint = NR }
        hint && NR == hint + 1 { from = $NF }
        END { flush() }' "$work/monitor.log"
}
notified() { [ -n "$(summaries "$1")" ]; }  # PID
vd_wait_for 30 notified "$notice"
# A repeat would come on one of the next ticks, a second apart.
sleep 4
vd_check "the early notice reaches the shell once: $(summaries "$notice" | paste -sd'|')" \
    test "$(summaries "$notice" | grep -c '^"Bedtime in [0-9]* minutes"$')" = 1 -a \
    "$(summaries "$notice" | wc -l)" = 1

# Self-verification's overlay has to be gone for the desktop to show.
vd_wait_lines "$work/verify.out" "^OVERLAY hidden" 1 30
before="$artefacts/gnome-before.png"
vd_check "without the overlay the outputs show the desktop and the top bar its text" \
    vd_wait_for 10 shot_desktop "$before"
shows_desktop "$before" || describe "$before"
kill "$notice"

# --- The overlay over both outputs and the top bar. ---
vd_write_verify_config "$work/preview.json"
start preview VESPERLOCK_PREVIEW=1
preview=$pid
overlay="$artefacts/gnome-overlay.png"
vd_check "the overlay prints a line for each output" vd_wait_for 30 has_line preview \
    "OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)"
vd_check "the overlay darkens both outputs and the top bar (screenshot)" \
    vd_wait_for 15 shot_dark "$overlay"
dark "$overlay" || describe "$overlay"

# --- The overview opened above it: the tray is within reach, its pause item is not. ---
shell keys Super_L
vd_check "Super opens the overview above the overlay" vd_wait_for 10 wl_gnome_overview true
shell screenshot "$artefacts/gnome-overview.png"
shell menu "$preview" >"$work/menu.txt"
pause="$(grep 'enter the code to pause' "$work/menu.txt")"
vd_check "the tray's pause item is disabled and asks for the code ($(paste -sd'|' "$work/menu.txt"))" \
    test "$(cut -d' ' -f2 <<<"$pause")" = false
[ -n "$pause" ] && shell click "$preview" "$(cut -d' ' -f1 <<<"$pause")"
# The click is handled before its answer comes; a pause would hide the overlay at once or on the
# next tick.
sleep 2
vd_check "choosing the pause item anyway leaves the overlay up" test -n "$pause" -a \
    "$(grep -c "^OVERLAY hidden" "$work/preview.out")" = 0
shell keys Escape
vd_check "Escape closes the overview" vd_wait_for 10 wl_gnome_overview false
after="$artefacts/gnome-after-overview.png"
vd_check "after the overview both outputs and the top bar are still covered" \
    vd_wait_for 15 shot_dark "$after"
dark "$after" || describe "$after"

# --- The code, typed as on a keyboard into the focused overlay. ---
has_keyboard() {  # PID: its window on the first output has the X input focus
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(vd_window_at "$1" "${WL_OUTPUTS[0]}")" ]
}
vd_check "the overlay has the keyboard again" vd_wait_for 10 has_keyboard "$preview"
shell keys "text:$VD_VERIFY_CODE" Return
vd_check "the code unlocks" vd_wait_for 10 has_line preview "UNLOCK graceSeconds=60"
vd_check "the overlay is gone after the code" vd_wait_lines "$work/preview.out" "^OVERLAY hidden" 1 10
kill "$preview"

# --- Ctrl+Q. ---
vd_write_verify_config "$work/quit.json"
start quit VESPERLOCK_PREVIEW=1
vd_wait_lines "$work/quit.out" "^OVERLAY screen=1" 1 30
vd_check "a new overlay has the keyboard" vd_wait_for 15 has_keyboard "$pid"
shell keys Control_L+q
vd_finish "$pid" 15
vd_check "Ctrl+Q quits with status 0 (got $status)" test "$status" = 0
# Self-verification's overlay, back at its 64th second, would have taken the keys typed above.
vd_check "the keys above were typed while self-verification's overlay was away" \
    test "$(grep -c "^OVERLAY screen=0" "$work/verify.out")" = 1

# --- Self-verification's end. ---
vd_finish "$verify" 100
vd_check "--verify passes on GNOME Shell (status $status)" test "$status" = 0
vd_check "--verify saw both outputs" grep -q "^VERIFIED allScreens=2 " "$work/verify.out"

for name in notice preview quit verify; do
    echo "--- $name: stdout"
    cat "$work/$name.out"
    echo "--- $name: stderr"
    cat "$work/$name.err"
done
echo "took $((SECONDS - began)) s"
vd_verdict
