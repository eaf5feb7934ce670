#!/usr/bin/env bash
# Vesperlock in a Wayland session, on the real compositor, headless with two outputs of different
# sizes and in namespaces of its own: the display path Vesperlock chooses there, every output
# covered exactly, the keyboard on the first output's window from the start, a dark backdrop
# rather than black, the clock, message and quit line read back from the screen, a window opened
# later kept below, the code, Ctrl+Q, a new output (native path) and self-verification.
#   wayland.sh sway|mutter|kwin BINARY WINDOW_BINARY ARTEFACTS
set -uo pipefail
compositor="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=compositor.sh
source "$here/compositor.sh"
# shellcheck source=read-screen.sh
source "$here/read-screen.sh"
wl_enter_namespace "$@"

binary="$(realpath "$2")"
window_binary="$(realpath "$3")"
artefacts="$4"
mkdir -p "$artefacts"
artefacts="$(realpath "$artefacts")"
wl_private_tmp
artefacts="$(wl_host_path "$artefacts")"

# The programs are copied where the compositor's user can run them: sway's is not root.
mkdir -m 755 /tmp/wl-bin
cp "$(wl_host_path "$binary")" /tmp/wl-bin/vesperlock
cp "$(wl_host_path "$window_binary")" /tmp/wl-bin/e2e_window
chmod 755 /tmp/wl-bin/*
work=/tmp/wl-work
mkdir -m 777 "$work"
trap 'status=$?; for p in "${VD_STARTED[@]}"; do kill -9 "$p" 2>/dev/null; done; wl_stop; exit $status' EXIT

wl_start "$compositor"
echo "$compositor is up: ${WL_OUTPUTS[*]}"
first="${WL_OUTPUTS[0]}"
second="${WL_OUTPUTS[1]}"
vd_write_verify_config "$work/config.json"
chmod 644 "$work/config.json"

start() {  # NAME [VARIABLE=VALUE...]: the overlay for good, output in $work/NAME.out; sets pid
    local name="$1"
    shift
    "${WL_RUN[@]}" VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/config.json" "$@" \
        /tmp/wl-bin/vesperlock >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    vd_track "$pid"
}
has_line() { grep -qxF -- "$2" "$work/$1.out"; }
frame_line() {  # INDEX "X Y W H": the overlay's line for that output
    local x y w h
    read -r x y w h <<<"$2"
    echo "OVERLAY screen=$1 frame=($x.0, $y.0, $w.0, $h.0)"
}
# The backdrop where no screen picture exists: the dark fill under the dimming (about 11,11,13),
# neither black nor anything brighter.
dark_fill() {  # "R G B"
    local r g b
    read -r r g b <<<"$1"
    [ "$r" -ge 5 ] && [ "$r" -le 30 ] && [ "$g" -ge 5 ] && [ "$g" -le 30 ] && [ "$b" -ge 5 ] &&
        [ "$b" -le 30 ]
}

# --- What each compositor offers to look and type with. ---
if [ "$compositor" = sway ]; then
    # The process's views as "X Y W H SHELL FULLSCREEN FOCUSED", from sway's own tree.
    views() {
        "${WL_RUN[@]}" swaymsg -t get_tree | jq -r --argjson pid "$1" '.. | objects
            | select((.type == "con" or .type == "floating_con") and .pid == $pid)
            | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height) \(.shell) \(.fullscreen_mode) \(.focused)"'
    }
    covers() {  # PID "X Y W H"...: a native full-screen view exactly on each output
        local pid="$1" geometry list
        shift
        list="$(views "$pid")"
        for geometry in "$@"; do
            grep -q "^$geometry xdg_shell 1 " <<<"$list" || return 1
        done
    }
    has_keyboard() { views "$1" | grep -q "^$first xdg_shell 1 true$"; }
    type_code() {
        # wtype's first key after connecting can be lost: one call, after a pause.
        "${WL_RUN[@]}" wtype -s 300 "$1" -k Return >/dev/null 2>&1
    }
    press_quit() { "${WL_RUN[@]}" wtype -s 300 -M ctrl q -m ctrl >/dev/null 2>&1; }
    screenshot() {  # OUTPUT-INDEX FILE
        "${WL_RUN[@]}" grim -o "HEADLESS-$(($1 + 1))" "$work/shot.png" && cp "$work/shot.png" "$2"
    }
else
    covers() { vd_covers "$@"; }
    has_keyboard() { [ "$("${WL_RUN[@]}" xdotool getwindowfocus 2>/dev/null)" = "$(vd_window_at "$1" "$first")" ]; }
    type_code() {
        "${WL_RUN[@]}" xdotool type --delay 40 "$1"
        "${WL_RUN[@]}" xdotool key Return
    }
    press_quit() { "${WL_RUN[@]}" xdotool key ctrl+q; }
    # No screenshots without the compositor's own screen-capture service; the window's own
    # content is what the X server holds for it.
    screenshot() {  # OUTPUT-INDEX FILE
        local id geometry
        geometry="$([ "$1" = 0 ] && echo "$first" || echo "$second")"
        id="$(vd_window_at "$pid" "$geometry")" && "${WL_RUN[@]}" import -window "$id" "$2"
    }
fi
no_x11_windows() { ! "${WL_RUN[@]}" xdotool search --pid "$1" >/dev/null 2>&1; }
# The X11 client stacking, bottom to top.
stacking() { "${WL_RUN[@]}" xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
above_in_stacking() {  # HIGHER LOWER: window HIGHER is stacked above window LOWER
    local list
    list=" $(stacking) "
    [[ "$list" == *" $(printf '0x%x' "$2") "*" $(printf '0x%x' "$1") "* ]]
}

# --- First run: the path, coverage, keyboard, backdrop, a later window, the code. ---
start first
vd_check "the overlay prints one line per output" vd_wait_for 15 has_line first "$(frame_line 1 "$second")"
vd_check "the first output's line names its frame" has_line first "$(frame_line 0 "$first")"
vd_check "every output is covered exactly" vd_wait_for 10 covers "$pid" "$first" "$second"
if [ "$compositor" = sway ]; then
    vd_check "on a wlroots compositor the overlay is a native Wayland client" no_x11_windows "$pid"
else
    vd_check "on $compositor the overlay runs through XWayland" vd_wait_for 5 vd_window_at "$pid" "$first"
fi
vd_check "the first output's window holds the keyboard from the start" vd_wait_for 5 has_keyboard "$pid"
shows_dark_fill() {  # OUTPUT-INDEX FILE
    screenshot "$1" "$2" 2>/dev/null && dark_fill "$(vd_pixel "$2" 3 3 2>/dev/null)"
}
for index in 0 1; do
    vd_check "output $index shows the dark fill, not black" \
        vd_wait_for 5 shows_dark_fill "$index" "$artefacts/wayland-$compositor-$index.png"
done
# Covered is not yet painted: a moment for the first frame with the text.
sleep 1
vd_check "the first output shows the clock, the message and the quit line (OCR)" \
    rs_reads_overlay "$artefacts/wayland-$compositor-ocr.png" "Time to sleep" \
    screenshot 0 "$artefacts/wayland-$compositor-ocr.png"

# A program started afterwards, both as a native client and through XWayland.
"${WL_RUN[@]}" QT_QPA_PLATFORM=xcb /tmp/wl-bin/e2e_window "Later X11 window" "#ffd400" 100 100 500 300 \
    >/dev/null 2>&1 &
later_x11=$!
vd_track "$later_x11"
"${WL_RUN[@]}" QT_QPA_PLATFORM=wayland /tmp/wl-bin/e2e_window "Later native window" "#00c8ff" 100 100 500 300 \
    >/dev/null 2>&1 &
vd_track "$!"
later_id=""
vd_wait_for 10 "${WL_RUN[@]}" xdotool search --onlyvisible --pid "$later_x11" &&
    later_id="$("${WL_RUN[@]}" xdotool search --onlyvisible --pid "$later_x11" | head -1)"
vd_check "the later X11 window is mapped" test -n "$later_id"
sleep 1
if [ "$compositor" = sway ]; then
    screenshot 0 "$artefacts/wayland-$compositor-later.png"
    vd_check "windows opened later stay below the overlay (screenshot)" \
        dark_fill "$(vd_pixel "$artefacts/wayland-$compositor-later.png" 300 250)"
else
    vd_check "windows opened later stay below the overlay (stacking)" \
        above_in_stacking "$(vd_window_at "$pid" "$first")" "$later_id"
fi
vd_check "the overlay keeps the keyboard after a later window" has_keyboard "$pid"
vd_check "the overlay still covers every output" covers "$pid" "$first" "$second"

type_code "$VD_VERIFY_CODE"
vd_check "the code unlocks" vd_wait_for 5 has_line first "UNLOCK graceSeconds=60"
vd_check "the overlay is gone after the code" has_line first "OVERLAY hidden"
kill "$pid" 2>/dev/null

# --- Self-verification, the overlay's own round trip (about a minute). ---
"${WL_RUN[@]}" VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/config.json" /tmp/wl-bin/vesperlock \
    --verify >"$work/verify.out" 2>"$work/verify.err" &
pid=$!
vd_track "$pid"
vd_finish "$pid" 100
vd_check "--verify passes (status $status)" test "$status" = 0
vd_check "--verify saw both outputs" grep -q "^VERIFIED allScreens=2 " "$work/verify.out"

# --- Second run: a new output (native path), then Ctrl+Q. ---
start second
vd_check "the overlay is back on every output" vd_wait_for 15 covers "$pid" "$first" "$second"
# The windows opened earlier are up now, one of them with the keyboard.
vd_check "the overlay takes the keyboard from the window that had it" vd_wait_for 5 has_keyboard "$pid"
if [ "$compositor" = sway ]; then
    "${WL_RUN[@]}" swaymsg create_output >/dev/null
    third="$("${WL_RUN[@]}" swaymsg -t get_outputs |
        jq -r '.[] | select(.name == "HEADLESS-3") | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"')"
    vd_check "a new output gets its line" vd_wait_for 10 has_line second "$(frame_line 2 "$third")"
    vd_check "a new output is covered too" vd_wait_for 10 covers "$pid" "$first" "$second" "$third"
    vd_check "the first output's window keeps the keyboard" vd_wait_for 5 has_keyboard "$pid"
fi
press_quit
vd_finish "$pid" 10
vd_check "Ctrl+Q quits with status 0 (got $status)" test "$status" = 0

for name in first second verify; do
    echo "--- $name: stdout"
    cat "$work/$name.out"
    echo "--- $name: stderr"
    cat "$work/$name.err"
done
vd_verdict
