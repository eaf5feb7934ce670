#!/usr/bin/env bash
# What a person reads on the overlay, with the real binary on virtual two-monitor desktops (Xvfb,
# openbox, tint2), read back from screenshots:
# - the clock, the message and the quit line, by OCR, at scale factors 1 and 2 and on a mixed
#   pair of scale factors;
# - a message full of line separators, scale factors 3 and 4, and a first monitor too short for
#   the content at its designed sizes: each window stays exactly its monitor's for five seconds,
#   the code field lies on the monitor, the process stays idle and the code still unlocks;
# - with its logging categories switched on, why the overlay came.
#   dbus-run-session -- readable.sh BINARY ARTEFACT_FOLDER
set -uo pipefail
binary="$(realpath "$1")"
artefacts="$(mkdir -p "$2" && realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$here/virtual-desktop.sh"
# shellcheck source=read-screen.sh
source "$here/read-screen.sh"

work="$(mktemp -d)"
trap vd_cleanup EXIT
export XDG_CONFIG_HOME="$work/config-home"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A desktop with a background and a window on it, as the overlay finds a real one.
desktop() {  # [LAYOUT]
    VD_LAYOUT="${1:-}" vd_start --wm || exit 1
    vd_tray_to_corner
    vd_gradient_background "$work/background.png"
    first_size="$(awk '{print $3 "x" $4}' <<<"${VD_MONITORS[0]}")"
    xmessage -geometry 420x140+420+290 -bg '#e8d9a8' "Unfinished work: the report draft" &
    vd_track "$!"
    sleep 0.5
}

# start NAME MESSAGE [VARIABLE=VALUE...]: the overlay for good with that message (JSON string
# contents), its output in $work/NAME.out; its pid lands in $pid.
start() {
    local name="$1" message="$2"
    shift 2
    vd_write_verify_config "$work/$name.json"
    sed -i "s/\"Time to sleep\"/\"$message\"/" "$work/$name.json"
    vd_preview "$name" "$@"
}

# The code field's white box in a picture of the first monitor, "X Y WIDTH HEIGHT": text is
# at most 95 % white over the dimmed backdrop, the field's own background is white.
field_box() {  # IMAGE
    convert "$1" -colorspace gray -threshold 98% -trim -format '%X %Y %w %h' info: 2>/dev/null |
        tr -d '+'
}
# The field lies on the monitor, whole: a box of a field's shape, clear of the monitor's edges.
field_on_monitor() {  # IMAGE
    local x y w h
    read -r x y w h <<<"$(field_box "$1")"
    [ -n "${h:-}" ] || { echo "  no code field in $1" >&2; return 1; }
    echo "  code field at $x,$y, ${w}x$h" >&2
    [ "$w" -ge 60 ] && [ "$h" -ge 8 ] && [ "$w" -gt "$h" ] && [ "$x" -gt 0 ] && [ "$y" -gt 0 ] &&
        [ $((x + w)) -lt "${first_size%x*}" ] && [ $((y + h)) -lt "${first_size#*x}" ]
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Five seconds of the overlay standing: both windows exactly their monitors' at every look, and
# nothing rebuilt or printed.
stands_five_seconds() {  # PID NAME
    local lines i
    lines="$(wc -l <"$work/$2.out")"
    for i in $(seq 10); do
        vd_covered "$1" || { echo "  not covered at look $i" >&2; return 1; }
        sleep 0.5
    done
    [ "$(wc -l <"$work/$2.out")" = "$lines" ] || { echo "  printed more lines" >&2; return 1; }
}

# Putting windows back or rebuilding at every tick costs a third of a core; an overlay standing
# still costs next to nothing: 10 % of a core at the very most.
idle_five_seconds() {  # PID
    local before after
    before="$(cpu_ticks "$1")"
    sleep 5
    after="$(cpu_ticks "$1")"
    echo "  $((after - before)) CPU ticks of 10 ms in 5 s" >&2
    [ $((after - before)) -lt 50 ]
}

unlocks() {  # PID NAME
    vd_wait_for 5 vd_first_has_keyboard "$1"
    xdotool type --delay 20 "$VD_VERIFY_CODE"
    xdotool key Return
    vd_wait_for 5 grep -q "UNLOCK graceSeconds=60" "$work/$2.out"
}

# --- The texts, read back at scale factors 1 and 2 and on a mixed pair. ---
desktop
for scale in 1 2 mixed; do
    if [ "$scale" = mixed ]; then
        start "scale-$scale" "Time to sleep" QT_SCREEN_SCALE_FACTORS="2;1"
    else
        start "scale-$scale" "Time to sleep" QT_SCALE_FACTOR="$scale"
    fi
    vd_check "scale $scale: every monitor is covered exactly" \
        vd_wait_for 15 vd_covered "$pid"
    # The blurred backdrop and the text are painted a moment after the windows map.
    sleep 1.5
    vd_check "scale $scale: the clock, the message and the quit line are read on the first monitor" \
        rs_reads_overlay "$artefacts/readable-scale-$scale.png" "Time to sleep" \
        vd_shoot_first_monitor "$artefacts/readable-scale-$scale.png"
    vd_check "scale $scale: the code field lies on the first monitor" \
        field_on_monitor "$artefacts/readable-scale-$scale.png"
    kill "$pid"
done

# --- Switched on by the user's logging rules, it says why the overlay came; off, nothing. ---
start logging "Time to sleep" QT_LOGGING_RULES="vesperlock.*=true"
vd_check "with its logging switched on, it says why the overlay came" vd_wait_for 10 grep -qx \
    "vesperlock.overlay: comes: the preview of VESPERLOCK_PREVIEW" "$work/logging.err"
kill "$pid"
# Not a fault on standard error: what was asked for.
mv "$work/logging.err" "$work/logging.log"

# --- Content that cannot fit as designed. ---
separators="$(printf 'Sleep%snow' "$(printf '\\\\u2028%.0s' $(seq 400))")"
fits() {  # NAME MESSAGE READ [VARIABLE=VALUE...]: READ is the message text OCR must find
    local name="$1" message="$2" read="$3"
    shift 3
    start "$name" "$message" "$@"
    vd_check "$name: every monitor is covered exactly" \
        vd_wait_for 15 vd_covered "$pid"
    sleep 1.5
    vd_check "$name: each window stays exactly its monitor's for five seconds" \
        stands_five_seconds "$pid" "$name"
    vd_shoot_first_monitor "$artefacts/readable-$name.png"
    vd_check "$name: the code field lies on the first monitor" \
        field_on_monitor "$artefacts/readable-$name.png"
    if [ -n "$read" ]; then
        vd_check "$name: the clock, the message and the quit line are read" \
            rs_reads_overlay "$artefacts/readable-$name.png" "$read" \
            vd_shoot_first_monitor "$artefacts/readable-$name.png"
    fi
    vd_check "$name: the process stays idle" idle_five_seconds "$pid"
    vd_check "$name: the code unlocks" unlocks "$pid" "$name"
    kill "$pid"
}
fits line-separators "$separators" Sleep
fits scale-3 "Time to sleep" "Time to sleep" QT_SCALE_FACTOR=3
fits scale-4 "Time to sleep" "Time to sleep" QT_SCALE_FACTOR=4
vd_stop

desktop short
fits short-monitor "Time to sleep" "Time to sleep"

vd_check "nothing was written to standard error" sh -c "! cat $work/*.err | grep -q ."
cat "$work"/*.err >&2
vd_verdict
