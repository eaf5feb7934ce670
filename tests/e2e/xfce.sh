#!/usr/bin/env bash
# Vesperlock on an Xfce 4.18 desktop: xfwm4, xfce4-panel (the StatusNotifier host of its tray)
# and xfce4-notifyd, first on an Xorg server whose two monitors are real RandR outputs (the dummy
# driver), then on Xvfb, whose two monitors are RandR monitors that xfwm4 does not place windows
# on. Checked on both: every monitor covered exactly, above the panel and above windows opened
# later, the code on the first try. On Xorg also the tray: the icon registered, its menu opened
# by a right click, pause outside bedtime and not while the overlay is up, the tooltip, the
# notice shown once, Ctrl+Q and --verify.
#   dbus-run-session -- xfce.sh BINARY ARTEFACT_FOLDER
set -uo pipefail
binary="$(realpath "$1")"
artefacts="$(mkdir -p "$2" && realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$here/virtual-desktop.sh"

vd_require Xorg:xserver-xorg-core xfwm4:xfwm4 xfce4-panel:xfce4-panel xfsettingsd:xfce4-settings \
    xrandr:x11-xserver-utils xdotool:xdotool xprop:x11-utils tesseract:tesseract-ocr \
    dbus-monitor:dbus xmessage:x11-utils || exit 1
notifyd=/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd
[ -x "$notifyd" ] || { echo "FAIL: missing xfce4-notifyd (package xfce4-notifyd)" >&2; exit 1; }
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    { echo "FAIL: missing Xorg's dummy driver (package xserver-xorg-video-dummy)" >&2; exit 1; }
sni() { /usr/bin/python3 "$here/sni.py" "$@"; }
# What the overlay does with its windows, in the .err files kept as artefacts.
export QT_LOGGING_RULES="vesperlock.overlay=true"

work="$(mktemp -d)"
vd_keep() { cp "$work"/*.err "$work"/*.log "$artefacts"/ 2>/dev/null; }
trap vd_cleanup EXIT

# --- The desktop: its own home and folders, so nothing of the machine's user is read. ---
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run"
export XDG_CURRENT_DESKTOP=XFCE
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# The default panel (top, with its tray), without the first-run question.
cp /etc/xdg/xfce4/panel/default.xml "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
session=()

xfce_start() {  # NAME: xfwm4, the settings daemon, the panel and the notification server
    xfwm4 --compositor=off >"$work/$1-xfwm4.log" 2>&1 &
    session+=("$!")
    vd_wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        { echo "FAIL: xfwm4 did not start" >&2; return 1; }
    xfsettingsd --no-daemon >"$work/$1-xfsettingsd.log" 2>&1 &
    session+=("$!")
    xfce4-panel >"$work/$1-panel.log" 2>&1 &
    session+=("$!")
    "$notifyd" >"$work/$1-notifyd.log" 2>&1 &
    session+=("$!")
    vd_wait_for 15 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher | grep -q true' ||
        { echo "FAIL: xfce4-panel did not come up with its tray" >&2; return 1; }
    vd_track "${session[@]}"
}

xfce_stop() {
    local pid
    for pid in "${session[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${session[@]}"; do wait "$pid" 2>/dev/null; done
    session=()
}

# --- Pictures and places. ---
# The centre of the first word on the screen (OCR) that starts with WORD's first four letters
# (OCR may miss the rest of a word), in the area "X Y W H" of the root, as "X Y".
word_at() {  # WORD "X Y W H"
    local x y w h at
    read -r x y w h <<<"$2"
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/words.png" 2>/dev/null || return 1
    # Dark text on light, whatever the theme's colours: as it is, or turned over.
    # Twice the size, which OCR reads better.
    convert "$work/words.png" -colorspace gray -resize 200% "$work/words-0.png"
    convert "$work/words.png" -colorspace gray -negate -resize 200% "$work/words-1.png"
    for picture in "$work/words-0.png" "$work/words-1.png"; do
        at="$(tesseract "$picture" - --psm 11 tsv 2>/dev/null | awk -F'\t' -v word="$1" \
            'NR > 1 && index($12, substr(word, 1, 4)) == 1 {print int(($7 + $9 / 2) / 2), int(($8 + $10 / 2) / 2); exit}')"
        [ -n "$at" ] && break
    done
    [ -n "$at" ] || return 1
    echo "$((x + ${at% *})) $((y + ${at#* }))"
}
# The centre of the tray icon in the panel along the top of the first monitor, by its moon's
# yellow.
icon_centre() {
    import -window root -crop 1920x32+0+0 +repage "$work/panel.png" 2>/dev/null || return 1
    convert "$work/panel.png" -depth 8 txt:- | awk -F'[,: ()]+' 'NR > 1 && $3 > 200 && $4 > 160 &&
        $5 < 140 {sx += $1; sy += $2; n++} END {if (n < 20) exit 1; printf "%d %d\n", sx / n, sy / n}'
}
# Right-clicks the icon, waits until the panel shows its menu with an item starting with WORD
# and clicks that item, or leaves the menu open with "look".
menu_choose() {  # WORD [look]
    local icon item
    icon="$(icon_centre)" || return 1
    xdotool mousemove ${icon% *} ${icon#* } click 3
    # The panel asks for the menu's items as it opens, and resizes it once they come.
    sleep 1.5
    if item="$(word_at "$1" "$((${icon% *} - 500)) 0 1000 200")"; then
        [ "${2:-}" = look ] || xdotool mousemove ${item% *} ${item#* } click 1
        return 0
    fi
    xdotool key Escape
    return 1
}
menu_shows() { sni menu "$pid" | cut -d' ' -f2- | grep -q "^$1"; }  # PREFIX of "true|false LABEL"
# Chooses the item starting with WORD; then the menu shows an item starting with AFTER.
choose_and_see() {  # WORD AFTER
    menu_choose "$1" && vd_wait_for 3 menu_shows "$2" && return 0
    cp "$work/words.png" "$artefacts/xfce-menu-missed-$1.png" 2>/dev/null
    xdotool key Escape
    return 1
}
# Whether the root's picture in RECT is the same in two screenshots.
same_area() {  # A B "X Y W H"
    local x y w h
    read -r x y w h <<<"$3"
    [ "$(compare -metric AE -crop "${w}x${h}+${x}+${y}" "$1" "$2" null: 2>&1)" = 0 ]
}
# The mean brightness (0 to 255) of RECT in a screenshot.
brightness() {  # IMAGE "X Y W H"
    local x y w h
    read -r x y w h <<<"$2"
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray -format '%[fx:round(255*mean)]' info:
}
# Every overlay window stacked above every other client window: the window manager's stacking
# list, bottom first, where Vesperlock's windows come last.
overlay_on_top() {  # PID
    local stacking id ours=() seen_ours=0
    stacking="$(xprop -root _NET_CLIENT_LIST_STACKING | cut -d'#' -f2 | tr -d ',')"
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do ours+=("$(printf '0x%x' "$id")"); done
    for id in $stacking; do
        # Notices may show above everything.
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q NOTIFICATION && continue
        if printf '%s\n' "${ours[@]}" | grep -qx "$id"; then
            seen_ours=1
        elif [ "$seen_ours" = 1 ]; then
            echo "above the overlay: $id $(xprop -id "$id" WM_CLASS _NET_WM_WINDOW_TYPE | tr '\n' ' ')" >&2
            return 1
        fi
    done
    [ "$seen_ours" = 1 ]
}
config_at() {  # FILE START END
    vd_write_verify_config "$1"
    sed -i "s/\"23:30\"/\"$2\"/; s/\"08:00\"/\"$3\"/" "$1"
}
later_window() {  # NAME X Y: an xmessage at X,Y; its id in $later
    xmessage -geometry "320x120+$2+$3" "$1" >/dev/null 2>&1 &
    vd_track "$!"
    later="$(xdotool search --sync --onlyvisible --name "^xmessage$" 2>/dev/null | tail -1)"
}

# ============================================================================================
# Xorg with the dummy driver: two outputs, 1920x1080 and 1280x1024.
cat >"$work/xorg.conf" <<'CONF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AllowMouseOpenFail" "true"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3200 1080
    EndSubSection
EndSection
CONF
started=$SECONDS
Xorg -displayfd 3 -config "$work/xorg.conf" -configdir "$work" -noreset -nolisten tcp -novtswitch \
    -sharevts -logfile "$work/xorg.log" 3>"$work/display" >"$work/xorg.err" 2>&1 &
xorg=$!
vd_track "$xorg"
vd_wait_for 15 grep -q . "$work/display" || { echo "FAIL: Xorg did not start" >&2; cat "$work/xorg.err" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
xrandr --output DUMMY0 --mode 1920x1080 --pos 0x0 --primary &&
    xrandr --addmode DUMMY1 1280x1024 && xrandr --output DUMMY1 --mode 1280x1024 --pos 1920x0 &&
    xrandr --query >/dev/null || { echo "FAIL: the dummy outputs could not be set" >&2; exit 1; }
first="0 0 1920 1080"
second="1920 0 1280 1024"
VD_MONITORS=("$first" "$second")
vd_check "Xorg has two outputs of different sizes" sh -c \
    "xrandr --listmonitors | grep -q 'DUMMY0 1920/.*x1080/.*+0+0' && xrandr --listmonitors | grep -q 'DUMMY1 1280/.*x1024/.*+1920+0'"
xfce_start xorg || exit 1
echo "Xfce is up on Xorg in $((SECONDS - started)) s"
dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'" \
    >"$work/notify.log" 2>&1 &
vd_track "$!"

# --- The tray, outside bedtime. ---
config_at "$work/tray.json" "$(date -d '+3 hours' +%H:%M)" "$(date -d '+4 hours' +%H:%M)"
away="$(date -d '+3 hours' +%H:%M)–$(date -d '+4 hours' +%H:%M)"
VESPERLOCK_CONFIG="$work/tray.json" "$binary" >"$work/tray.out" 2>"$work/tray.err" &
pid=$!
vd_track "$pid"
vd_check "the icon is registered with the panel's StatusNotifier watcher" vd_wait_for 10 sni item "$pid"
vd_check "the icon shows in the panel" vd_wait_for 10 icon_centre
vd_check "the tooltip tells the bedtime ($(sni tooltip "$pid"))" \
    test "$(sni tooltip "$pid")" = "Bedtime $away"
vd_check "a right click on the icon opens its menu" vd_wait_for 10 menu_choose Quit look
import -window root -crop 1000x200+920+0 +repage "$artefacts/xfce-menu.png"
xdotool key Escape
# OCR may misread a word: a menu that was not worked is opened again.
vd_check "pause in the menu pauses" vd_wait_for 15 choose_and_see Enabled "true Paused"
vd_check "the tooltip says paused" vd_wait_for 5 sh -c "/usr/bin/python3 $here/sni.py tooltip $pid | grep -qx Paused"
# Resumed the way the panel passes a click on.
sni click "$pid" Paused
vd_check "resume from the menu resumes" vd_wait_for 5 menu_shows "true Enabled"

# --- The notice, a few minutes before bedtime: shown by xfce4-notifyd, once. ---
starts=$((($(date +%s) / 60 + 4) * 60))
config_at "$work/next.json" "$(date -d "@$starts" +%H:%M)" "$(date -d "@$((starts + 3600))" +%H:%M)"
mv "$work/next.json" "$work/tray.json"
vd_check "the notice is posted" vd_wait_for 10 grep -q 'string "Bedtime in' "$work/notify.log"
vd_check "xfce4-notifyd shows it" vd_wait_for 5 xdotool search --onlyvisible --class xfce4-notifyd
import -window root -crop 700x300+1220+0 +repage "$artefacts/xfce-notice.png"
sleep 3
vd_check "the notice is posted once ($(grep -c 'member=Notify' "$work/notify.log"))" \
    test "$(grep -c 'member=Notify' "$work/notify.log")" = 1

# --- Bedtime: the overlay over both outputs, above the panel and every later window. ---
import -window root "$work/before.png"
config_at "$work/next.json" "$(date -d '-1 hour' +%H:%M)" "$(date -d '+2 hours' +%H:%M)"
mv "$work/next.json" "$work/tray.json"
vd_check "bedtime covers both outputs exactly" vd_wait_for 10 vd_covered "$pid"
vd_check "the overlay has the keyboard" vd_wait_for 10 vd_first_has_keyboard "$pid"
vd_check "the menu's pause and preview are disabled, and say why" sh -c \
    "/usr/bin/python3 $here/sni.py menu $pid | cut -d' ' -f2- | grep -qx 'false Enabled · .* (enter the code to pause)' &&
     /usr/bin/python3 $here/sni.py menu $pid | cut -d' ' -f2- | grep -qx 'false Preview (not while the overlay is up)'"
vd_check "quitting stays in the menu" menu_shows "true Quit Vesperlock"
sni click "$pid" Enabled
sni click "$pid" Preview
sleep 1.5
vd_check "a click on them sent anyway leaves the overlay up" sh -c \
    "! grep -q 'OVERLAY hidden' $work/tray.out"
sleep 1
import -window root "$work/covered.png"
vd_check "the panel is covered (brightness $(brightness "$work/before.png" "900 0 1000 26") -> $(brightness "$work/covered.png" "900 0 1000 26"))" \
    test "$(brightness "$work/covered.png" "900 0 1000 26")" -lt "$(brightness "$work/before.png" "900 0 1000 26")"
vd_check "every overlay window is stacked above the panel" overlay_on_top "$pid"
for place in "first 300 300" "second 2300 400"; do
    read -r name x y <<<"$place"
    import -window root "$work/before-$name.png"
    later_window "opened later on the $name monitor" "$x" "$y"
    sleep 2
    import -window root "$work/after-$name.png"
    vd_check "a window opened later on the $name monitor is stacked beneath the overlay" overlay_on_top "$pid"
    vd_check "a window opened later on the $name monitor does not show" \
        same_area "$work/before-$name.png" "$work/after-$name.png" "$x $y 340 160"
done
cp "$work/after-second.png" "$artefacts/xfce-overlay.png"
vd_check "both outputs are still covered" vd_covered "$pid"
vd_wait_for 10 vd_first_has_keyboard "$pid"
xdotool type --delay 30 "$VD_VERIFY_CODE"
xdotool key Return
vd_check "the code unlocks on the first try" vd_wait_lines "$work/tray.out" "UNLOCK graceSeconds=60" 1 5
vd_check "the unlock hides the overlay" vd_wait_for 5 vd_uncovered "$pid"
kill "$pid"

# --- Ctrl+Q and --verify. ---
config_at "$work/quit.json" 23:30 08:00
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/quit.json" "$binary" >"$work/quit.out" 2>"$work/quit.err" &
pid=$!
vd_track "$pid"
vd_wait_for 10 vd_covered "$pid"
vd_wait_for 10 vd_first_has_keyboard "$pid"
xdotool key ctrl+q
vd_finish "$pid" 5
vd_check "Ctrl+Q exits with status 0 ($status)" test "$status" = 0
config_at "$work/verify.json" 23:30 08:00
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/verify.json" timeout 90 "$binary" --verify \
    >"$work/verify.out" 2>"$work/verify.err"
status=$?
vd_check "--verify passes ($status)" test "$status" = 0

xfce_stop
kill "$xorg"
wait "$xorg" 2>/dev/null

# ============================================================================================
# Xvfb: two RandR monitors on one output, which xfwm4 and its panel take for one screen.
started=$SECONDS
vd_start || exit 1
xfce_start xvfb || exit 1
echo "Xfce is up on Xvfb in $((SECONDS - started)) s"
config_at "$work/xvfb.json" 23:30 08:00
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/xvfb.json" "$binary" >"$work/xvfb.out" 2>"$work/xvfb.err" &
pid=$!
vd_track "$pid"
vd_check "on Xvfb's monitors both are covered exactly" vd_wait_for 15 vd_covered "$pid"
# Held: checked again and again over a few seconds.
held=0
for _ in $(seq 10); do
    vd_covered "$pid" && held=$((held + 1))
    sleep 0.5
done
vd_check "on Xvfb's monitors the coverage holds ($held of 10 looks)" test "$held" = 10
import -window root "$work/xvfb-before.png"
later_window "opened later on the second monitor" 1400 200
sleep 2
import -window root "$work/xvfb-after.png"
cp "$work/xvfb-after.png" "$artefacts/xfce-xvfb-overlay.png"
vd_check "on Xvfb's monitors a window opened later does not show" \
    same_area "$work/xvfb-before.png" "$work/xvfb-after.png" "1400 200 340 160"
vd_check "on Xvfb's monitors the second monitor is dark" \
    test "$(brightness "$work/xvfb-after.png" "1300 20 760 560")" -lt 40
vd_wait_for 10 vd_first_has_keyboard "$pid"
xdotool type --delay 30 "$VD_VERIFY_CODE"
xdotool key Return
vd_check "on Xvfb's monitors the code unlocks on the first try" \
    vd_wait_lines "$work/xvfb.out" "UNLOCK graceSeconds=60" 1 5
kill "$pid"
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/verify.json" timeout 90 "$binary" --verify \
    >"$work/verify-xvfb.out" 2>"$work/verify-xvfb.err"
status=$?
vd_check "on Xvfb's monitors --verify passes ($status)" test "$status" = 0
xfce_stop

vd_verdict
