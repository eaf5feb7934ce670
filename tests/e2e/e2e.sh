#!/usr/bin/env bash
# End-to-end tests of the real vesperlock binary on private two-monitor X desktops (Xvfb with
# openbox and a tint2 tray), driven with xdotool at controls found by name on the accessibility
# bus, and checked through standard output, exit status, window properties and screenshots.
#
# usage: e2e.sh VESPERLOCK_BINARY ARTEFACT_FOLDER
# The screenshots land in ARTEFACT_FOLDER (overlay.png and settings.png among them).
set -uo pipefail

BINARY="$(realpath "$1")"
ARTEFACTS="$(mkdir -p "$2" && realpath "$2")"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$HERE/virtual-desktop.sh"
# shellcheck source=read-screen.sh
source "$HERE/read-screen.sh"
vd_own_session_bus "$0" "$@"

work="$(mktemp -d)"
# The login item goes to $XDG_CONFIG_HOME/autostart: a private one, never the user's.
export XDG_CONFIG_HOME="$work/config-home"
vd_keep() { cp "$work"/*.out "$work"/*.err "$ARTEFACTS"/ 2>/dev/null; }
trap vd_cleanup EXIT
trap 'exit 130' INT TERM

# The two monitors of a root screenshot, side by side, without the area that belongs to neither.
monitors_of() {  # SCREENSHOT OUT
    convert "$1" \( -clone 0 -crop 1280x800+0+0 +repage \) \( -clone 0 -crop 800x600+1280+0 +repage \) \
        -delete 0 +append "$2"
}

differing_pixels() {  # A B
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# Whether the screenshot shows the background at X Y through the overlay: blurred (the background
# is a smooth gradient there, which a blur leaves as it is) and darkened to 0.45 by the dimming.
shows_dimmed_background() {  # SCREENSHOT X Y
    local shot background
    shot="$(vd_pixel "$1" "$2" "$3")"
    background="$(vd_pixel "$work/background.png" "$2" "$3")"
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
    vd_write_verify_config "$work/verify-pass.json"
    vd_write_config "$work/verify-fail.json" not-the-verification-code
    VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/verify-pass.json" \
        "$BINARY" --verify >"$work/verify-pass.out" 2>"$work/verify-pass.err" &
    good=$!
    VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/verify-fail.json" \
        "$BINARY" --verify >"$work/verify-fail.out" 2>"$work/verify-fail.err" &
    bad=$!
    vd_finish "$good" 100
    echo "$status" >"$work/verify-pass.status"
    vd_finish "$bad" 100
    echo "$status" >"$work/verify-fail.status"
    kill "$good" "$bad" 2>/dev/null
}
verify_runs &
VERIFY=$!
vd_track "$VERIFY"

# ---------------------------------------------------------------------------------------------
# The interactive desktop.
vd_start --wm || exit 1
echo "interactive desktop on $DISPLAY"
# The tray sits below the second (shorter) monitor, in the part of the X screen that belongs to no
# monitor, so an overlay never covers it.
vd_tray_to_corner
vd_gradient_background "$work/background.png"
# Menu items and form fields are found by name on the accessibility bus.
vd_accessible_start || exit 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
xmessage -geometry 420x140+120+90 -bg '#e8d9a8' "Unfinished work: the report draft" &
vd_track "$!"
xmessage -geometry 300x220+1400+220 -bg '#a8d8e8' "Music, chats, the rest of the evening" &
vd_track "$!"
sleep 0.5

CONFIG="$work/config.json"
vd_write_verify_config "$CONFIG"

# --- First run: the overlay as it stands, focus, codes, quitting from the menu. ---
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$CONFIG" "$BINARY" >"$work/first.out" 2>"$work/first.err" &
FIRST=$!
vd_track "$FIRST"

vd_check "the overlay prints one line per monitor" vd_wait_lines "$work/first.out" "OVERLAY screen=" 2 15
vd_check "the overlay lines name both monitors' frames" grep -qx \
    -e "OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)" "$work/first.out"
vd_check "each overlay window covers its monitor exactly" vd_wait_for 10 vd_covered "$FIRST"
# The blurred picture follows the windows within moments; away from the message windows each
# monitor shows its own part of the background, dimmed.
sleep 1
import -window root "$work/backdrop.png"
vd_check "the primary monitor's backdrop is its own part of the background, blurred and dimmed" \
    shows_dimmed_background "$work/backdrop.png" 640 720
vd_check "the second monitor's backdrop is its own part of the background, blurred and dimmed" \
    shows_dimmed_background "$work/backdrop.png" 1500 560
# ...and what lay on it: the middle of the pale message window there shows through, blurred.
shows_window_behind() {  # SCREENSHOT X Y
    local shot background
    shot="$(vd_pixel "$1" "$2" "$3")"
    background="$(vd_pixel "$work/background.png" "$2" "$3")"
    awk -v s="$shot" -v b="$background" 'BEGIN {
        split(s, x, " "); split(b, y, " "); exit !(x[1] > 0.45 * y[1] + 20) }'
}
vd_check "the second monitor's backdrop shows the window that lay there, blurred" \
    shows_window_behind "$work/backdrop.png" 1550 330

for geometry in "0 0 1280 800" "1280 0 800 600"; do
    id="$(vd_window_at "$FIRST" "$geometry")"
    props="$(xprop -id "${id:-0}" _NET_WM_STATE _NET_WM_DESKTOP 2>/dev/null)"
    for state in ABOVE FULLSCREEN SKIP_TASKBAR SKIP_PAGER; do
        vd_check "the overlay at $geometry has _NET_WM_STATE_$state" \
            grep -q "_NET_WM_STATE_$state" <<<"$props"
    done
    vd_check "the overlay at $geometry is on every desktop" \
        grep -q "_NET_WM_DESKTOP(CARDINAL) = 4294967295" <<<"$props"
done

# The code field holds the keyboard focus, in its window (the window manager gave the focus to the
# secondary overlay, mapped last, or to nothing; the binding hands it to the primary one).
primary_has_focus() {  # [PID], the first run's by default
    vd_code_field_has_keyboard "${1:-$FIRST}"
}
vd_check "the primary overlay takes the keyboard focus" vd_wait_for 10 primary_has_focus
# A click on the second monitor's overlay activates it; it hands the keyboard back.
xdotool mousemove 1680 300 click 1
sleep 0.3
vd_check "a click on the secondary overlay leaves the keyboard to the code field" \
    vd_wait_for 5 primary_has_focus
sleep 0.5

# A window opened after the overlay stays below it: no pixel of either monitor changes once the
# overlay has taken the focus back (checked for a few seconds, so a slow machine gets its time).
same_pixels() {
    import -window root "$work/after-window.png"
    monitors_of "$work/after-window.png" "$work/after-window-monitors.png"
    changed="$(differing_pixels "$work/before-window-monitors.png" "$work/after-window-monitors.png")"
    [ "$changed" = 0 ]
}
for attempt in 1 2; do
    minute="$(date +%H:%M)"
    import -window root "$work/before-window.png"
    monitors_of "$work/before-window.png" "$work/before-window-monitors.png"
    xmessage -geometry 400x150+400+300 "A window raised after the overlay" &
    RAISED=$!
    vd_track "$RAISED"
    sleep 1
    vd_wait_for 5 same_pixels
    [ "$minute" = "$(date +%H:%M)" ] && break  # the clock turned: take both again
    kill "$RAISED"
done
cp "$work/before-window.png" "$ARTEFACTS/overlay.png"
cp "$work/after-window.png" "$ARTEFACTS/overlay-after-window.png"
vd_check "the first monitor shows the clock, the message and the quit line (OCR)" \
    rs_reads_overlay "$work/first-monitor.png" "Time to sleep" vd_shoot_first_monitor \
    "$work/first-monitor.png"
vd_check "a window raised after the overlay changes no pixel of it (changed: $changed)" \
    test "$changed" = 0
vd_check "the overlay keeps the focus after a window was raised" vd_wait_for 5 primary_has_focus

# A wrong code: "Wrong code" in red where the hint was, the overlay stays.
before_red="$(red_pixels "$work/after-window.png")"
xdotool type --delay 30 "not-the-code"
xdotool key Return
shows_red() {
    import -window root "$work/wrong-code.png"
    after_red="$(red_pixels "$work/wrong-code.png")"
    [ "$after_red" -gt 50 ]
}
vd_wait_for 5 shows_red
cp "$work/wrong-code.png" "$ARTEFACTS/wrong-code.png"
vd_check "a wrong code shows the red hint (red pixels $before_red -> $after_red)" \
    test "$before_red" -lt 20 -a "$after_red" -gt 50
vd_check "a wrong code keeps the overlay" vd_covered "$FIRST"
vd_check "a wrong code prints nothing" test "$(grep -c UNLOCK "$work/first.out")" = 0

# No settings window opens while the overlay is up: it would lie beneath it and take the
# keystrokes meant for the code field.
vd_tray_choose "$FIRST" "Settings*"
# A disabled item keeps its menu open when clicked: Escape closes it.
xdotool key Escape
sleep 1
vd_check "Settings… while the overlay is up opens no window" \
    test -z "$(xdotool search --onlyvisible --name "Vesperlock Settings" 2>/dev/null)"
vd_check "Settings… while the overlay is up leaves the keyboard to the code field" \
    vd_wait_for 5 primary_has_focus

# Another window takes the focus; the overlay takes it back, and the right code unlocks.
xdotool windowactivate "$(xdotool search --name "A window raised after the overlay" | head -1)" \
    2>/dev/null
sleep 0.3
vd_check "the overlay takes the focus back from a window that took it" vd_wait_for 5 primary_has_focus
xdotool type --delay 30 "$VD_VERIFY_CODE"
xdotool key Return
vd_check "the right code after a focus theft prints the unlock line" \
    vd_wait_lines "$work/first.out" "UNLOCK graceSeconds=60" 1 5
vd_check "the right code removes the overlay" vd_wait_for 5 vd_uncovered "$FIRST"

# The tray menu's Quit Vesperlock quits with status 0.
vd_tray_choose "$FIRST" "Quit Vesperlock"
vd_finish "$FIRST" 5
vd_check "Quit Vesperlock in the tray menu exits with status 0 (status $status)" test "$status" = 0
vd_check "the first run wrote its lines in order" diff <(cat <<'EOF'
OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)
OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)
OVERLAY hidden
UNLOCK graceSeconds=60
EOF
) "$work/first.out"

# --- Second run: the tray menu while the overlay is up, pausing, the settings window, Ctrl+Q. ---
# A bedtime hours away, so only the menu's preview brings the overlay.
away_window() {  # FILE
    sed -i -e "s/\"start\" : \"[0-9:]*\"/\"start\" : \"$(date -d '+6 hours' +%H:%M)\"/" \
        -e "s/\"end\" : \"[0-9:]*\"/\"end\" : \"$(date -d '+7 hours' +%H:%M)\"/" "$1"
}
away_window "$CONFIG"
VESPERLOCK_CONFIG="$CONFIG" "$BINARY" >"$work/second.out" 2>"$work/second.err" &
SECOND=$!
vd_track "$SECOND"
vd_tray_choose "$SECOND" "Preview (10 seconds)"
vd_check "Preview in the tray menu brings the overlay" \
    vd_wait_lines "$work/second.out" "OVERLAY screen=" 2 10
vd_wait_for 10 vd_covered "$SECOND"
sleep 0.5
# While it is up, neither pause nor preview lifts it: only the code or quitting does.
# A disabled item keeps its menu open when clicked: Escape closes it.
vd_tray_choose "$SECOND" "Enabled*" "$ARTEFACTS/tray-menu-overlay-up.png"
xdotool key Escape
vd_tray_choose "$SECOND" "Preview*"
xdotool key Escape
sleep 1
vd_check "pause and preview in the tray menu do nothing while the overlay is up" \
    test "$(grep -c "OVERLAY hidden" "$work/second.out")" = 0
vd_check "the preview ends by itself after ten seconds" \
    vd_wait_lines "$work/second.out" "OVERLAY hidden" 1 15
vd_wait_for 5 vd_uncovered "$SECOND"

# The first item tells the state and switches it.
vd_tray_choose "$SECOND" "Enabled*" "$ARTEFACTS/tray-menu.png"
vd_tray_choose "$SECOND" "Preview (10 seconds)"
sleep 1
vd_check "a preview while paused shows nothing" \
    test "$(grep -c "OVERLAY screen=0" "$work/second.out")" = 1
vd_tray_choose "$SECOND" "Settings…"
SETTINGS="$(xdotool search --sync --onlyvisible --name "Vesperlock Settings" 2>/dev/null | head -1)"
vd_check "Settings… in the tray menu opens the settings window" test -n "$SETTINGS"
if [ -n "$SETTINGS" ]; then
    sleep 0.5
    size="$(xwininfo -id "$SETTINGS" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w"x"h}')"
    vd_check "the settings window is at least 440 by 440 ($size)" \
        test "${size%x*}" -ge 440 -a "${size#*x}" -ge 440
    import -window "$SETTINGS" -frame "$ARTEFACTS/settings.png" 2>/dev/null ||
        import -window "$SETTINGS" "$ARTEFACTS/settings.png"
    # Edit the message, typed over its text, and save.
    vd_atspi type "$SECOND" text Message "Lights out"
    vd_atspi click "$SECOND" "push button" Save
    sleep 1
    import -window "$SETTINGS" "$ARTEFACTS/settings-saved.png"
    vd_check "Save in the settings window writes the edited message" \
        grep -q '"message" *: *"Lights out"' "$CONFIG"
    vd_check "Save keeps the unlock code's digest" grep -q "$(printf '%s' "$VD_VERIFY_CODE" |
        sha256sum | cut -d' ' -f1)" "$CONFIG"
    # Import a configuration through the file dialog, then save it.
    vd_write_verify_config "$work/import.json"
    away_window "$work/import.json"
    sed -i 's/"Time to sleep"/"Imported: lights out"/' "$work/import.json"
    vd_atspi click "$SECOND" "push button" "Import config.json…"
    DIALOG="$(xdotool search --sync --onlyvisible --pid "$SECOND" --name "Open|Import|Find" \
        2>/dev/null | head -1)"
    vd_check "Import opens a file dialog" test -n "$DIALOG"
    # Qt's own dialog: its file name field, found by its label.
    vd_atspi type "$SECOND" text "File name:" "$work/import.json"
    xdotool key Return
    sleep 0.7
    import -window "$SETTINGS" "$ARTEFACTS/settings-imported.png"
    vd_atspi click "$SECOND" "push button" Save
    sleep 0.7
    vd_check "an imported configuration is saved by Save" \
        grep -q '"message" *: *"Imported: lights out"' "$CONFIG"
    # Launch at login: the autostart entry starts this very binary.
    ENTRY="$XDG_CONFIG_HOME/autostart/vesperlock.desktop"
    vd_atspi click "$SECOND" "check box" "Launch at login"
    vd_check "turning Launch at login on writes the autostart entry" vd_wait_for 3 test -f "$ENTRY"
    vd_check "the autostart entry starts this binary by its absolute path" \
        grep -qx "Exec=\"\?$BINARY\"\?" "$ENTRY"
    vd_atspi click "$SECOND" "check box" "Launch at login"
    vd_check "turning Launch at login off removes the entry" vd_wait_for 3 test ! -e "$ENTRY"
    xdotool key alt+F4
    vd_check "closing the settings window hides it" vd_wait_for 5 test -z \
        "$(xdotool search --onlyvisible --name "Vesperlock Settings" 2>/dev/null)"
    vd_check "closing the settings window does not end the application" kill -0 "$SECOND"
fi

vd_tray_choose "$SECOND" "Paused*"
sleep 0.5
# A click on the icon while the last menu is still closing may be lost: a second try then.
preview_again() {
    vd_tray_choose "$SECOND" "Preview (10 seconds)" && vd_wait_for 5 vd_covered "$SECOND"
}
vd_check "after resuming, a preview brings the overlay back" vd_wait_for 12 preview_again
# The key goes wherever the keyboard focus is: wait until the overlay holds it again.
vd_check "the resumed overlay takes the keyboard focus" vd_wait_for 10 primary_has_focus "$SECOND"
xdotool key ctrl+q
vd_finish "$SECOND" 5
vd_check "Ctrl+Q in the overlay exits with status 0 (status $status)" test "$status" = 0

# --- Third run: the menu's Ctrl+Q shortcut while the menu is open. ---
VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$CONFIG" "$BINARY" >"$work/third.out" 2>"$work/third.err" &
THIRD=$!
vd_track "$THIRD"
vd_wait_lines "$work/third.out" "OVERLAY screen=" 2 15
vd_tray_choose "$THIRD"
xdotool key ctrl+q
vd_finish "$THIRD" 5
vd_check "Ctrl+Q while the tray menu is open exits with status 0 (status $status)" test "$status" = 0
vd_check "nothing was written to standard error" test ! -s "$work/first.err" -a ! -s "$work/second.err" \
    -a ! -s "$work/third.err"

# ---------------------------------------------------------------------------------------------
echo "waiting for the self-verification runs"
wait "$VERIFY"
vd_check "a passing --verify run exits with status 0" test "$(cat "$work/verify-pass.status")" = 0
vd_check "a passing --verify run writes the documented lines in order" diff <(cat <<'EOF'
OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)
OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)
OVERLAY hidden
UNLOCK graceSeconds=60
OVERLAY screen=0 frame=(0.0, 0.0, 1280.0, 800.0)
OVERLAY screen=1 frame=(1280.0, 0.0, 800.0, 600.0)
VERIFIED allScreens=2 passcode=true graceExpiry=true
EOF
) "$work/verify-pass.out"
fail_status="$(cat "$work/verify-fail.status")"
vd_check "a --verify run with another code exits non-zero ($fail_status)" \
    test "$fail_status" != 0 -a "$fail_status" != "still running"
vd_check "a failing --verify run writes no VERIFIED or UNLOCK line" \
    test "$(grep -c -e VERIFIED -e UNLOCK "$work/verify-fail.out")" = 0

vd_verdict
