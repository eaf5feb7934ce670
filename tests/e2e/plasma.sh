#!/usr/bin/env bash
# Vesperlock in a real KDE Plasma 5 session on Wayland, headless, with two outputs of different
# sizes, in namespaces of its own: the icon in plasmashell's tray through the StatusNotifier
# watcher, a notice shown once by plasmashell's notification server, the overlay darkening both
# outputs and the panel in KWin's screenshots, the tray's pause entry refused while the overlay is
# up whatever the panel sends, the code, Ctrl+Q and self-verification.
#   plasma.sh BINARY ARTEFACTS
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=compositor.sh
source "$here/compositor.sh"
# shellcheck source=plasma-session.sh
source "$here/plasma-session.sh"
wl_enter_namespace "$@"

binary="$(realpath "$1")"
artefacts="$2"
mkdir -p "$artefacts"
artefacts="$(realpath "$artefacts")"
wl_private_tmp
artefacts="$(wl_host_path "$artefacts")"
# The test's own files, wherever the private /tmp now hides them from.
here="$(wl_host_path "$here")"
VD_DIR="$(wl_host_path "$VD_DIR")"

cp "$(wl_host_path "$binary")" /tmp/vesperlock
work=/tmp/plasma-work
mkdir -p "$work" /tmp/plasma
keep() {
    local name
    for name in /tmp/plasma/*.log /tmp/compositor.log "$work"/*.out "$work"/*.err "$work"/*.log; do
        [ -f "$name" ] && cp "$name" "$artefacts/plasma-$(basename "$name")"
    done
}
trap 'status=$?; keep; for p in "${VD_STARTED[@]}"; do kill -9 "$p" 2>/dev/null; done; wl_stop; exit $status' EXIT
# A run stopped from outside says so, rather than ending in the middle without a word.
for signal in HUP INT TERM; do
    trap "echo 'FAIL: stopped by SIG$signal before the checks were done' >&2; exit 1" "$signal"
done

began=$SECONDS
wl_start plasma
echo "Plasma is up after $((SECONDS - began)) s: ${WL_OUTPUTS[*]}"
first="${WL_OUTPUTS[0]}"
second="${WL_OUTPUTS[1]}"

sni() { /usr/bin/python3 "$here/sni.py" "$@"; }
start() {  # NAME CONFIG [VARIABLE=VALUE | ARGUMENT]...: output in $work/NAME.out; sets pid
    local name="$1" config="$2" word settings=() arguments=()
    shift 2
    for word in "$@"; do
        if [[ "$word" == *=* ]]; then settings+=("$word"); else arguments+=("$word"); fi
    done
    "${WL_RUN[@]}" VESPERLOCK_CONFIG="$config" "${settings[@]}" /tmp/vesperlock "${arguments[@]}" \
        >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    vd_track "$pid"
}
has_line() { grep -qxF -- "$2" "$work/$1.out"; }  # NAME LINE
frame_line() {  # INDEX "X Y W H": the overlay's line for that output
    local x y w h
    read -r x y w h <<<"$2"
    echo "OVERLAY screen=$1 frame=($x.0, $y.0, $w.0, $h.0)"
}
# The process's X11 window on the first output holds the keyboard.
has_keyboard() { [ "$("${WL_RUN[@]}" xdotool getwindowfocus 2>/dev/null)" = "$(vd_window_at "$1" "$first")" ]; }
# The entry of the process's tray menu whose label contains TEXT, as "ID ENABLED LABEL".
menu_entry() { sni menu "$1" | grep -F -- "$2"; }  # PID TEXT
menu_has() { sni menu "$1" | cut -d' ' -f2- | grep -qxF -- "$2"; }  # PID "ENABLED LABEL"

# --- Pictures. Rectangles are "W H X Y" in a screenshot, which spans both outputs. ---
# Brightness of a rectangle: "MEAN MAX" of its grey levels, 0 to 255.
brightness() {  # IMAGE "W H X Y"
    local w h x y
    read -r w h x y <<<"$2"
    convert "$1" -alpha off -crop "${w}x$h+$x+$y" +repage -colorspace gray \
        -format '%[fx:round(255*mean)] %[fx:round(255*maxima)]' info:
}
# Dark as the overlay's backdrop is, every pixel of it (no text lies in these rectangles).
dark() {  # IMAGE "W H X Y"
    local mean max
    read -r mean max <<<"$(brightness "$1" "$2")"
    [ "${max:-255}" -le 40 ] || { echo "  $2: mean grey $mean, brightest $max" >&2; return 1; }
}
# How many rows at the bottom of the first output look alike, unlike the rows above them: the
# panel as the screenshot shows it, found without asking plasmashell.
panel_rows() {  # IMAGE
    local x y w h
    read -r x y w h <<<"$first"
    convert "$1" -alpha off -crop "${w}x120+$x+$((y + h - 120))" +repage -colorspace gray \
        -scale '1x120!' -depth 8 txt:- | awk -F'[(,]' 'NR > 1 {print $3}' | tac |
        awk 'NR == 1 {bottom = $1} {d = $1 - bottom; if (d < 0) d = -d}
            d > 20 {print NR - 1; found = 1; exit} END {if (!found) print 120}'
}
# Pixels of the moon's yellow (#f4d35e, the body of Vesperlock's icon) in a rectangle.
moon_pixels() {  # IMAGE "W H X Y"
    local w h x y
    read -r w h x y <<<"$2"
    convert "$1" -alpha off -crop "${w}x$h+$x+$y" +repage -fuzz 12% -fill black +opaque '#f4d35e' \
        -fill white -opaque '#f4d35e' -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

# --- The session: two outputs, a panel along the bottom of the first. ---
outputs="$("${WL_RUN[@]}" kscreen-doctor -j 2>/dev/null | /usr/bin/python3 -c 'import json, sys
for o in json.load(sys.stdin)["outputs"]:
    if o["enabled"]:
        print(o["pos"]["x"], o["pos"]["y"], o["size"]["width"], o["size"]["height"])' |
    sort -n | paste -sd,)"
vd_check "Plasma's outputs are 1280x800 and, turned, 800x1280 to its right ($outputs)" \
    test "$outputs" = "$first,$second"
read -r location thickness panel_screen <<<"$(plasma_panel)"
vd_check "plasmashell's panel runs along the bottom of the first output ($location, ${thickness:-?} px, screen ${panel_screen:-?})" \
    test "$location $panel_screen" = "bottom 0" -a "${thickness:-0}" -ge 20
thickness="${thickness:-44}"
read -r x y w h <<<"$first"
panel="$w $thickness $x $((y + h - thickness))"
# Above the panel at the first output's right: where plasmashell puts its popups.
popups="640 330 $((x + w - 640)) $((y + h - thickness - 330))"
# Around the clock, message and code field in the middle of the first output.
first_edges=("$w 150 $x $y" "$w 150 $x $((y + h - 150))" "300 $h $x $y" "300 $h $((x + w - 300)) $y")
read -r x y w h <<<"$second"
whole_second="$w $h $x $y"

shows_panel() {
    local rows
    plasma_screenshot "$artefacts/plasma-before.png" &&
        rows="$(panel_rows "$artefacts/plasma-before.png")" &&
        [ "$rows" -ge "$((thickness - 2))" ] && [ "$rows" -le "$((thickness + 2))" ]
}
vd_check "a screenshot shows the panel there, $thickness rows unlike the wallpaper above" \
    vd_wait_for 30 shows_panel
read -r panel_before _ <<<"$(brightness "$artefacts/plasma-before.png" "$panel")"

# --- A bedtime a few minutes ahead: the icon in the tray, one notice. ---
vd_write_verify_config "$work/overlay.json"
cp "$work/overlay.json" "$work/verify.json"
# Bedtime at the start of the fifth minute from now: the notice of ten minutes before is due at
# once, the one of a minute before is minutes away.
starts=$((($(date +%s) / 60 + 5) * 60))
window="$(date -d "@$starts" +%H:%M)–$(date -d "@$((starts + 7200))" +%H:%M)"
sed "s/\"23:30\"/\"${window%–*}\"/; s/\"08:00\"/\"${window#*–}\"/" "$work/overlay.json" \
    >"$work/notice.json"
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
    "type='method_return',sender='org.freedesktop.Notifications'" >"$work/notify-monitor.log" 2>&1 &
vd_track "$!"
sleep 0.5
start notice "$work/notice.json"
notice_pid=$pid
watcher="$(sni owner org.kde.StatusNotifierWatcher 2>&1)"
vd_check "Vesperlock's icon is registered with the StatusNotifier watcher, which $watcher keeps" \
    vd_wait_for 20 sni item "$notice_pid"
vd_check "the watcher is Plasma's own" test "$watcher" = kded5 -o "$watcher" = plasmashell
bedtime_tooltip() { [ "$(sni tooltip "$notice_pid")" = "Bedtime $window" ]; }
vd_check "the icon's tooltip says \"Bedtime $window\"" vd_wait_for 5 bedtime_tooltip
notices() { sni notices "$work/notify-monitor.log" "$notice_pid"; }  # "SUMMARY -> ANSWER" each
any_notice() { [ -n "$(notices)" ]; }
vd_wait_for 20 any_notice
read_popups() {  # IMAGE: the text in the popups' corner, as OCR reads it
    local w h x y
    read -r w h x y <<<"$popups"
    convert "$1" -alpha off -crop "${w}x$h+$x+$y" +repage -colorspace gray -resize 200% \
        "$work/popups.png" && tesseract "$work/popups.png" - --psm 11 2>/dev/null | tr '\n' ' '
}
# The panel's icon and the notice's popup, on one picture, taken while the popup is up.
shows_icon_and_notice() {
    plasma_screenshot "$work/notice.png" &&
        [ "$(moon_pixels "$work/notice.png" "$panel")" -ge 20 ] &&
        read_popups "$work/notice.png" | grep -q 'Bedtime in [0-9]* minutes'
}
vd_wait_for 20 shows_icon_and_notice
cp "$work/notice.png" "$artefacts/plasma-notice.png"
icon_now="$(moon_pixels "$artefacts/plasma-notice.png" "$panel")"
icon_before="$(moon_pixels "$artefacts/plasma-before.png" "$panel")"
vd_check "the panel shows the icon ($icon_now pixels of its yellow, $icon_before before)" \
    test "$icon_now" -ge 20 -a "$icon_before" -lt 5
popup_text="$(read_popups "$artefacts/plasma-notice.png")"
vd_check "plasmashell shows the notice above the panel (read: ${popup_text:0:70})" \
    grep -q 'Bedtime in [0-9]* minutes' <<<"$popup_text"

# --- Self-verification runs beside the rest: its overlay is down for the minute of grace. ---
start verify "$work/verify.json" VESPERLOCK_PREVIEW=1 --verify
verify_pid=$pid

# Ticks come every second: a repeat of the notice would be here after four more.
sleep 4
posted="$(notices)"
vd_check "the notice was posted once, answered by $(sni owner org.freedesktop.Notifications 2>&1): $(paste -sd'|' <<<"$posted")" \
    test "$(grep -c . <<<"$posted")" = 1 -a \
    "$(grep -cxE 'Bedtime in [0-9]+ minutes -> uint32 [1-9][0-9]*' <<<"$posted")" = 1
vd_check "the notification server is plasmashell" \
    test "$(sni owner org.freedesktop.Notifications)" = plasmashell
sni click "$notice_pid" "Quit Vesperlock"
vd_finish "$notice_pid" 10
vd_check "the tray menu's Quit ends it with status 0 (got $status)" test "$status" = 0

# --- The overlay: coverage, the panel, the tray's pause entry, the code. ---
vd_check "--verify types its code and takes its overlay down" \
    vd_wait_lines "$work/verify.out" "^OVERLAY hidden" 1 30
start overlay "$work/overlay.json" VESPERLOCK_PREVIEW=1
overlay_pid=$pid
vd_check "the overlay prints one line per output" \
    vd_wait_for 20 has_line overlay "$(frame_line 1 "$second")"
vd_check "the first output's line names its frame" has_line overlay "$(frame_line 0 "$first")"
vd_check "an X11 window covers each output exactly" \
    vd_wait_for 10 vd_covers "$overlay_pid" "$first" "$second"
vd_check "the first output's window holds the keyboard" vd_wait_for 10 has_keyboard "$overlay_pid"

first_dark() {  # IMAGE
    local area
    for area in "${first_edges[@]}"; do dark "$1" "$area" || return 1; done
}
all_dark() { first_dark "$1" && dark "$1" "$whole_second" && dark "$1" "$panel"; }  # IMAGE
darkened() { plasma_screenshot "$work/overlay.png" && all_dark "$work/overlay.png" 2>/dev/null; }
vd_wait_for 15 darkened
cp "$work/overlay.png" "$artefacts/plasma-overlay.png"
vd_check "the first output is dark around the overlay's text" first_dark "$artefacts/plasma-overlay.png"
vd_check "the second output is dark" dark "$artefacts/plasma-overlay.png" "$whole_second"
read -r panel_after _ <<<"$(brightness "$artefacts/plasma-overlay.png" "$panel")"
vd_check "the panel is dark under the overlay (mean grey $panel_before before, $panel_after now)" \
    test "$panel_after" -le 30 -a "$((panel_before - panel_after))" -ge 60
# Another program's notice of ordinary urgency while the overlay is up.
/usr/bin/python3 -c 'import dbus
server = dbus.Interface(dbus.SessionBus().get_object("org.freedesktop.Notifications",
    "/org/freedesktop/Notifications"), "org.freedesktop.Notifications")
server.Notify("Mail", 0, "", "A message from another program", "Not over the overlay.", [], {}, -1)'
sleep 2
plasma_screenshot "$work/later.png"
cp "$work/later.png" "$artefacts/plasma-overlay-later-notice.png"
vd_check "another program's notice does not show over the overlay" all_dark "$work/later.png"

# The pause entry as the panel's menu shows it, then clicked all the same, as a panel may do.
vd_check "the pause entry is disabled while the overlay is up ($(menu_entry "$overlay_pid" Enabled))" \
    menu_has "$overlay_pid" "false Enabled · 23:30–08:00 (enter the code to pause)"
vd_check "the preview entry is disabled too ($(menu_entry "$overlay_pid" Preview))" \
    menu_has "$overlay_pid" "false Preview (not while the overlay is up)"
sni click "$overlay_pid" "Enabled"
# A few ticks for a pause to show, were it taken.
sleep 3
vd_check "clicking it anyway leaves the overlay up" \
    test "$(grep -c 'OVERLAY hidden' "$work/overlay.out")" = 0
vd_check "the overlay still covers each output" vd_covers "$overlay_pid" "$first" "$second"
vd_check "nothing was paused ($(menu_entry "$overlay_pid" Enabled))" \
    menu_has "$overlay_pid" "false Enabled · 23:30–08:00 (enter the code to pause)"

vd_wait_for 10 has_keyboard "$overlay_pid"
"${WL_RUN[@]}" xdotool type --delay 40 "$VD_VERIFY_CODE"
"${WL_RUN[@]}" xdotool key Return
vd_check "the code unlocks" vd_wait_for 10 has_line overlay "UNLOCK graceSeconds=60"
vd_check "the overlay is gone after the code" has_line overlay "OVERLAY hidden"
# In the grace period the same click pauses: what the panel sends does reach Vesperlock.
vd_check "in the grace period the pause entry is enabled, offering to pause" \
    vd_wait_for 5 menu_has "$overlay_pid" "true Enabled · 23:30–08:00 (click to pause)"
sni click "$overlay_pid" "Enabled"
vd_check "and clicking it pauses" vd_wait_for 5 menu_has "$overlay_pid" "true Paused (click to enable)"
kill "$overlay_pid"
vd_finish "$overlay_pid" 10

# --- Ctrl+Q, on the keys where a US layout has Control and Q. ---
start quit "$work/overlay.json" VESPERLOCK_PREVIEW=1
quit_pid=$pid
vd_wait_for 20 has_line quit "$(frame_line 1 "$second")"
vd_check "a new overlay holds the keyboard" vd_wait_for 10 has_keyboard "$quit_pid"
"${WL_RUN[@]}" /usr/bin/python3 "$here/rawkeys.py" 37+24
vd_finish "$quit_pid" 10
vd_check "Ctrl+Q quits with status 0 (got $status)" test "$status" = 0

# --- Self-verification's end: its overlay back after the grace, on both outputs. ---
vd_finish "$verify_pid" 100
vd_check "--verify passes (status $status)" test "$status" = 0
vd_check "--verify saw both outputs" grep -q "^VERIFIED allScreens=2 " "$work/verify.out"
echo "Plasma and the checks took $((SECONDS - began)) s."

for name in notice overlay quit verify; do
    echo "--- $name: stdout"
    cat "$work/$name.out"
    echo "--- $name: stderr"
    cat "$work/$name.err"
done
vd_verdict
