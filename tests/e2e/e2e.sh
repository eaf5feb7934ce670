#!/usr/bin/env bash
# End-to-end tests of the real vesperlock binary on private two-monitor X desktops (Xvfb with
# openbox and a tint2 tray), driven with xdotool and checked through standard output, exit
# status, window properties and screenshots.
#
# usage: e2e.sh VESPERLOCK_BINARY ARTEFACT_FOLDER
# The screenshots land in ARTEFACT_FOLDER (overlay.png and settings.png among them).
set -uo pipefail

BINARY="$(realpath "$1")"
ARTEFACTS="$(mkdir -p "$2" && realpath "$2")"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Everything runs on a private session bus: without one Qt starts dbus-launch, which outlives us.
if [ -z "${VESPERLOCK_E2E_BUS:-}" ]; then
    export VESPERLOCK_E2E_BUS=1
    exec dbus-run-session -- bash "$0" "$@"
fi

source "$HERE/virtual-desktop.sh"
source "$HERE/read-screen.sh"

WORK="$(mktemp -d)"
# The login item goes to $XDG_CONFIG_HOME/autostart: a private one, never the user's.
export XDG_CONFIG_HOME="$WORK/config-home"
PASSED=0
FAILED=0
STARTED=()  # processes this script started, stopped on exit

cleanup() {
    local pid
    for pid in "${STARTED[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${STARTED[@]}"; do
        wait "$pid" 2>/dev/null
    done
    vd_stop
    cp "$WORK"/*.out "$WORK"/*.err "$ARTEFACTS"/ 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

pass() {
    PASSED=$((PASSED + 1))
    echo "PASS: $1"
}

fail() {
    FAILED=$((FAILED + 1))
    echo "FAIL: $1"
}

check() {  # check DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# Waits until FILE has at least COUNT lines matching PATTERN (a fixed string).
wait_for_lines() {  # FILE PATTERN COUNT SECONDS
    local deadline=$((SECONDS + $4)) count
    while :; do
        # Nothing counted yet while the file does not exist (the process may not have started).
        count="$(grep -cF -- "$2" "$1" 2>/dev/null)"
        [ "${count:-0}" -ge "$3" ] && return 0
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# Waits for a process this script started to end and sets EXIT_STATUS to its exit status
# ("timeout" when it is still running). Not for use in a subshell: only this shell can wait.
wait_for_exit() {  # PID SECONDS
    local deadline=$((SECONDS + $2))
    EXIT_STATUS=timeout
    while kill -0 "$1" 2>/dev/null; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
    wait "$1"
    EXIT_STATUS=$?
}

# The visible windows of a process, one "x y width height id" line each.
window_geometries() {  # PID
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
            /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
            /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h, id}'
    done
}

overlay_window() {  # PID GEOMETRY ("x y w h"): prints the id of the visible window there
    window_geometries "$1" | awk -v g="$2" '($1" "$2" "$3" "$4) == g {print $5; exit}'
}

overlay_is_up() {  # PID
    [ -n "$(overlay_window "$1" "0 0 1280 800")" ] && [ -n "$(overlay_window "$1" "1280 0 800 600")" ]
}

overlay_is_gone() {  # PID
    [ -z "$(overlay_window "$1" "0 0 1280 800")" ] && [ -z "$(overlay_window "$1" "1280 0 800 600")" ]
}

wait_until() {  # SECONDS COMMAND...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# The two monitors of a root screenshot, side by side, without the area that belongs to neither.
monitors_of() {  # SCREENSHOT OUT
    convert "$1" \( -clone 0 -crop 1280x800+0+0 +repage \) \( -clone 0 -crop 800x600+1280+0 +repage \) \
        -delete 0 +append "$2"
}

differing_pixels() {  # A B
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

pixel_rgb() {  # IMAGE X Y: "R G B", 0 to 255
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info:
}

# Whether the screenshot shows the background at X Y through the overlay: blurred (the background
# is a smooth gradient there, which a blur leaves as it is) and darkened to 0.45 by the dimming.
shows_dimmed_background() {  # SCREENSHOT X Y
    local shot background
    shot="$(pixel_rgb "$1" "$2" "$3")"
    background="$(pixel_rgb "$WORK/background.png" "$2" "$3")"
    awk -v s="$shot" -v b="$background" 'BEGIN {
        split(s, x, " "); split(b, y, " ");
        for (i = 1; i <= 3; i++) { d = x[i] - 0.45 * y[i]; if (d < -6 || d > 6) exit 1 }
    }' || { echo "  at $2,$3: $shot, background $background" >&2; return 1; }
}

# Reddish pixels in the area of the hint line and code field on the primary monitor.
red_pixels() {  # SCREENSHOT
    convert "$1" -crop 640x200+320+380 +repage \
        -fx '(r > 0.6 && g < 0.45 && b < 0.45) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}

# ---------------------------------------------------------------------------------------------
# Self-verification, for real: a passing and a failing run side by side on a desktop of their
# own (each takes about 64 seconds); the interactive cases run meanwhile.
verify_runs() {
    local good="" bad=""
    trap 'kill $good $bad 2>/dev/null; vd_stop' EXIT
    trap 'exit 130' INT TERM
    vd_start || exit 1
    vd_write_config "$WORK/verify-pass.json" cjnxhzjv-uzqavjro
    vd_write_config "$WORK/verify-fail.json" not-the-verification-code
    VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$WORK/verify-pass.json" \
        "$BINARY" --verify >"$WORK/verify-pass.out" 2>"$WORK/verify-pass.err" &
    good=$!
    VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$WORK/verify-fail.json" \
        "$BINARY" --verify >"$WORK/verify-fail.out" 2>"$WORK/verify-fail.err" &
    bad=$!
    wait_for_exit "$good" 100
    echo "$EXIT_STATUS" >"$WORK/verify-pass.status"
    wait_for_exit "$bad" 100
    echo "$EXIT_STATUS" >"$WORK/verify-fail.status"
    kill "$good" "$bad" 2>/dev/null
}
verify_runs &
VERIFY=$!
STARTED+=("$VERIFY")

# ---------------------------------------------------------------------------------------------
# The interactive desktop.
vd_start --wm || exit 1
echo "interactive desktop on $DISPLAY"
# The tray sits below the second (shorter) monitor, in the part of the X screen that belongs to no
# monitor, so an overlay never covers it.
TINT2="$(xdotool search --classname tint2 | head -1)"
xdotool windowmove "$TINT2" 1950 765
convert -size 2080x800 gradient:'#2b5876'-'#4e4376' "$WORK/background.png"
display -window root "$WORK/background.png"
xmessage -geometry 420x140+120+90 -bg '#e8d9a8' "Unfinished work: the report draft" &
STARTED+=("$!")
xmessage -geometry 300x220+1400+220 -bg '#a8d8e8' "Music, chats, the rest of the evening" &
STARTED+=("$!")
sleep 0.5

CONFIG="$WORK/config.json"
vd_write_config "$CONFIG" cjnxhzjv-uzqavjro

# --- First run: the overlay as it stands, focus, codes, quitting from the menu. ---
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$CONFIG" "$BINARY" >"$WORK/first.out" 2>"$WORK/first.err" &
FIRST=$!
STARTED+=("$FIRST")

check "the overlay prints one line per monitor" wait_for_lines "$WORK/first.out" "OVERLAY screen=" 2 15
check "the overlay lines name both monitors' frames" grep -qx \
    -e "OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)" "$WORK/first.out"
check "each overlay window covers its monitor exactly" wait_until 10 overlay_is_up "$FIRST"
# The blurred picture follows the windows within moments; away from the message windows each
# monitor shows its own part of the background, dimmed.
sleep 1
import -window root "$WORK/backdrop.png"
check "the primary monitor's backdrop is its own part of the background, blurred and dimmed" \
    shows_dimmed_background "$WORK/backdrop.png" 640 720
check "the second monitor's backdrop is its own part of the background, blurred and dimmed" \
    shows_dimmed_background "$WORK/backdrop.png" 1500 560
# ...and what lay on it: the middle of the pale message window there shows through, blurred.
shows_window_behind() {  # SCREENSHOT X Y
    local shot background
    shot="$(pixel_rgb "$1" "$2" "$3")"
    background="$(pixel_rgb "$WORK/background.png" "$2" "$3")"
    awk -v s="$shot" -v b="$background" 'BEGIN {
        split(s, x, " "); split(b, y, " "); exit !(x[1] > 0.45 * y[1] + 20) }'
}
check "the second monitor's backdrop shows the window that lay there, blurred" \
    shows_window_behind "$WORK/backdrop.png" 1550 330

for geometry in "0 0 1280 800" "1280 0 800 600"; do
    id="$(overlay_window "$FIRST" "$geometry")"
    props="$(xprop -id "${id:-0}" _NET_WM_STATE _NET_WM_DESKTOP 2>/dev/null)"
    for state in ABOVE FULLSCREEN SKIP_TASKBAR SKIP_PAGER; do
        check "the overlay at $geometry has _NET_WM_STATE_$state" \
            grep -q "_NET_WM_STATE_$state" <<<"$props"
    done
    check "the overlay at $geometry is on every desktop" \
        grep -q "_NET_WM_DESKTOP(CARDINAL) = 4294967295" <<<"$props"
done

# The code field's window holds the keyboard focus (the window manager gave it to the secondary
# overlay, mapped last, or to nothing; the binding hands it to the primary one).
primary_has_focus() {  # [PID], the first run's by default
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(overlay_window "${1:-$FIRST}" "0 0 1280 800")" ]
}
check "the primary overlay takes the keyboard focus" wait_until 10 primary_has_focus
# A click on the second monitor's overlay activates it; it hands the keyboard back.
xdotool mousemove 1680 300 click 1
sleep 0.3
check "a click on the secondary overlay leaves the keyboard to the code field" \
    wait_until 5 primary_has_focus
sleep 0.5

# A window opened after the overlay stays below it: no pixel of either monitor changes once the
# overlay has taken the focus back (checked for a few seconds, so a slow machine gets its time).
same_pixels() {
    import -window root "$WORK/after-window.png"
    monitors_of "$WORK/after-window.png" "$WORK/after-window-monitors.png"
    changed="$(differing_pixels "$WORK/before-window-monitors.png" "$WORK/after-window-monitors.png")"
    [ "$changed" = 0 ]
}
for attempt in 1 2; do
    minute="$(date +%H:%M)"
    import -window root "$WORK/before-window.png"
    monitors_of "$WORK/before-window.png" "$WORK/before-window-monitors.png"
    xmessage -geometry 400x150+400+300 "A window raised after the overlay" &
    RAISED=$!
    STARTED+=("$RAISED")
    sleep 1
    wait_until 5 same_pixels
    [ "$minute" = "$(date +%H:%M)" ] && break  # the clock turned: take both again
    kill "$RAISED"
done
cp "$WORK/before-window.png" "$ARTEFACTS/overlay.png"
cp "$WORK/after-window.png" "$ARTEFACTS/overlay-after-window.png"
first_monitor() { import -window root -crop 1280x800+0+0 +repage "$WORK/first-monitor.png"; }
check "the first monitor shows the clock, the message and the quit line (OCR)" \
    rs_reads_overlay "$WORK/first-monitor.png" "Time to sleep" first_monitor
check "a window raised after the overlay changes no pixel of it (changed: $changed)" \
    test "$changed" = 0
check "the overlay keeps the focus after a window was raised" wait_until 5 primary_has_focus

# A wrong code: "Wrong code" in red where the hint was, the overlay stays.
before_red="$(red_pixels "$WORK/after-window.png")"
xdotool type --delay 30 "not-the-code"
xdotool key Return
shows_red() {
    import -window root "$WORK/wrong-code.png"
    after_red="$(red_pixels "$WORK/wrong-code.png")"
    [ "$after_red" -gt 50 ]
}
wait_until 5 shows_red
cp "$WORK/wrong-code.png" "$ARTEFACTS/wrong-code.png"
check "a wrong code shows the red hint (red pixels $before_red -> $after_red)" \
    test "$before_red" -lt 20 -a "$after_red" -gt 50
check "a wrong code keeps the overlay" overlay_is_up "$FIRST"
check "a wrong code prints nothing" test "$(grep -c UNLOCK "$WORK/first.out")" = 0

# The settings window opened from the tray while the overlay is up lies beneath it and must not
# take the keystrokes meant for the code field.
vd_open_tray_menu "$FIRST"
xdotool key Down Down Down Return
xdotool search --sync --onlyvisible --name "Vesperlock Settings" >/dev/null 2>&1
sleep 0.5
check "a settings window opened under the overlay leaves the keyboard to the code field" \
    wait_until 5 primary_has_focus

# Another window takes the focus; the overlay takes it back, and the right code unlocks.
xdotool windowactivate "$(xdotool search --name "A window raised after the overlay" | head -1)" \
    2>/dev/null
sleep 0.3
check "the overlay takes the focus back from a window that took it" wait_until 5 primary_has_focus
xdotool type --delay 30 "cjnxhzjv-uzqavjro"
xdotool key Return
check "the right code after a focus theft prints the unlock line" \
    wait_for_lines "$WORK/first.out" "UNLOCK graceSeconds=60" 1 5
check "the right code removes the overlay" wait_until 5 overlay_is_gone "$FIRST"

# The tray menu's last item quits with status 0.
vd_open_tray_menu "$FIRST"
xdotool key Up Return
wait_for_exit "$FIRST" 5
status="$EXIT_STATUS"
check "Quit Vesperlock in the tray menu exits with status 0 (status $status)" test "$status" = 0
check "the first run wrote its lines in order" diff <(cat <<'EOF'
OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)
OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)
OVERLAY hidden
UNLOCK graceSeconds=60
EOF
) "$WORK/first.out"

# --- Second run: pausing from the tray, the settings window, Ctrl+Q. ---
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$CONFIG" "$BINARY" >"$WORK/second.out" 2>"$WORK/second.err" &
SECOND=$!
STARTED+=("$SECOND")
wait_for_lines "$WORK/second.out" "OVERLAY screen=" 2 15
wait_until 10 overlay_is_up "$SECOND"
sleep 0.5

vd_open_tray_menu "$SECOND"
import -window root "$ARTEFACTS/tray-menu.png"
xdotool key Down Return
check "choosing pause in the tray menu hides the overlay" wait_until 5 overlay_is_gone "$SECOND"
check "pausing prints the hidden line" wait_for_lines "$WORK/second.out" "OVERLAY hidden" 1 3

vd_open_tray_menu "$SECOND"
xdotool key Down Down Down Return
SETTINGS="$(xdotool search --sync --onlyvisible --name "Vesperlock Settings" 2>/dev/null | head -1)"
check "Settings… in the tray menu opens the settings window" test -n "$SETTINGS"
if [ -n "$SETTINGS" ]; then
    sleep 0.5
    size="$(xwininfo -id "$SETTINGS" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w"x"h}')"
    check "the settings window is at least 440 by 440 ($size)" \
        test "${size%x*}" -ge 440 -a "${size#*x}" -ge 440
    import -window "$SETTINGS" -frame "$ARTEFACTS/settings.png" 2>/dev/null ||
        import -window "$SETTINGS" "$ARTEFACTS/settings.png"
    # Edit the message with the keyboard (the focus starts in the bedtime field; the grace of 1
    # leaves the minus button disabled, so three tabs reach the message) and save.
    xdotool windowactivate --sync "$SETTINGS" 2>/dev/null
    xdotool key Tab Tab Tab ctrl+a
    xdotool type --delay 20 "Lights out"
    xdotool key Tab Tab Tab Tab space
    sleep 1
    import -window "$SETTINGS" "$ARTEFACTS/settings-saved.png"
    check "Save in the settings window writes the edited message" \
        grep -q '"message" *: *"Lights out"' "$CONFIG"
    check "Save keeps the unlock code's digest" grep -q "$(printf '%s' cjnxhzjv-uzqavjro |
        sha256sum | cut -d' ' -f1)" "$CONFIG"
    # Import a configuration through the file dialog (the focus is on Save; Import is before it),
    # then save it.
    vd_write_config "$WORK/import.json" cjnxhzjv-uzqavjro
    sed -i 's/"Time to sleep"/"Imported: lights out"/' "$WORK/import.json"
    xdotool key shift+Tab space
    DIALOG="$(xdotool search --sync --onlyvisible --pid "$SECOND" --name "Open|Import|Find" \
        2>/dev/null | head -1)"
    check "Import opens a file dialog" test -n "$DIALOG"
    sleep 0.5
    xdotool type --delay 10 "$WORK/import.json"
    xdotool key Return
    sleep 0.7
    import -window "$SETTINGS" "$ARTEFACTS/settings-imported.png"
    xdotool key Tab space
    sleep 0.7
    check "an imported configuration is saved by Save" \
        grep -q '"message" *: *"Imported: lights out"' "$CONFIG"
    # Launch at login (two before Save): the autostart entry starts this very binary.
    ENTRY="$XDG_CONFIG_HOME/autostart/vesperlock.desktop"
    xdotool key shift+Tab shift+Tab space
    check "turning Launch at login on writes the autostart entry" wait_until 3 test -f "$ENTRY"
    check "the autostart entry starts this binary by its absolute path" \
        grep -qx "Exec=\"\?$BINARY\"\?" "$ENTRY"
    xdotool key space
    check "turning Launch at login off removes the entry" wait_until 3 test ! -e "$ENTRY"
    xdotool key alt+F4
    check "closing the settings window hides it" wait_until 5 test -z \
        "$(xdotool search --onlyvisible --name "Vesperlock Settings" 2>/dev/null)"
    check "closing the settings window does not end the application" kill -0 "$SECOND"
fi

vd_open_tray_menu "$SECOND"
xdotool key Down Return
check "choosing resume in the tray menu brings the overlay back" wait_until 5 overlay_is_up "$SECOND"
# The key goes wherever the keyboard focus is: wait until the overlay holds it again.
check "the resumed overlay takes the keyboard focus" wait_until 10 primary_has_focus "$SECOND"
xdotool key ctrl+q
wait_for_exit "$SECOND" 5
status="$EXIT_STATUS"
check "Ctrl+Q in the overlay exits with status 0 (status $status)" test "$status" = 0

# --- Third run: the menu's Ctrl+Q shortcut while the menu is open. ---
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$CONFIG" "$BINARY" >"$WORK/third.out" 2>"$WORK/third.err" &
THIRD=$!
STARTED+=("$THIRD")
wait_for_lines "$WORK/third.out" "OVERLAY screen=" 2 15
vd_open_tray_menu "$THIRD"
xdotool key ctrl+q
wait_for_exit "$THIRD" 5
status="$EXIT_STATUS"
check "Ctrl+Q while the tray menu is open exits with status 0 (status $status)" test "$status" = 0
check "nothing was written to standard error" test ! -s "$WORK/first.err" -a ! -s "$WORK/second.err" \
    -a ! -s "$WORK/third.err"

# ---------------------------------------------------------------------------------------------
echo "waiting for the self-verification runs"
wait "$VERIFY"
check "a passing --verify run exits with status 0" test "$(cat "$WORK/verify-pass.status")" = 0
check "a passing --verify run writes the documented lines in order" diff <(cat <<'EOF'
OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)
OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)
OVERLAY hidden
UNLOCK graceSeconds=60
OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)
OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)
VERIFIED allScreens=2 passcode=true graceExpiry=true
EOF
) "$WORK/verify-pass.out"
fail_status="$(cat "$WORK/verify-fail.status")"
check "a --verify run with another code exits non-zero ($fail_status)" \
    test "$fail_status" != 0 -a "$fail_status" != timeout
check "a failing --verify run writes no VERIFIED or UNLOCK line" \
    test "$(grep -c -e VERIFIED -e UNLOCK "$WORK/verify-fail.out")" = 0

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" = 0 ]
