# A private two-monitor X desktop for running Vesperlock unattended, and the helpers every desktop
# test and benchmark shares. Source this file, then:
#   vd_start [--wm]   start Xvfb on a free display with two monitors (1280x800 at 0,0 and
#                     800x600 at 1280,0 on a 2080x800 root); with --wm also openbox (with
#                     VD_OPENBOX_RC as its configuration file, when set) and a tray (tint2). With VD_LAYOUT=large in the environment the root is 3200x1080 and
#                     the monitors are 1920x1080 at 0,0 and 1280x1024 at 1920,0; with
#                     VD_LAYOUT=wide two of 1920x1080 side by side; with VD_LAYOUT=short the first
#                     monitor is 1280x200, too short for the overlay's content at its designed
#                     sizes. VD_MONITORS then lists the monitors, "X Y W H".
#   vd_stop           stop everything vd_start started
#   vd_require TOOL:PACKAGE...  fails naming the Debian package of each missing tool
#   vd_wait_for SECONDS COMMAND...  retries COMMAND until it succeeds
#   vd_wait_lines FILE PATTERN COUNT SECONDS  until FILE has COUNT lines matching PATTERN
#   vd_finish PID SECONDS  waits for PID to end; status is its exit status or "still running"
#   vd_own_session_bus "$0" "$@"  runs the calling script again on a session bus of its own
#   vd_track PID... / vd_cleanup  processes a test started, stopped by the EXIT trap vd_cleanup,
#                     which also calls the script's vd_keep, if any, and removes "$work"
#   vd_preview NAME [VARIABLE=VALUE...]  "$binary" with the overlay up for good, $work/NAME.json
#   vd_listening DIR [COUNT], vd_rss_kb PID  sockets listened on; a process's resident memory
#   VD_VERIFY_CODE, vd_write_config FILE CODE, vd_write_verify_config FILE
#                     the self-verification code and configurations holding a code's digest
#   vd_check DESCRIPTION COMMAND..., vd_pass, vd_fail  count checks; vd_verdict sums them up
# Pictures:
#   vd_gradient_background FILE, vd_pixel IMAGE X Y, vd_shoot_first_monitor OUT
# Windows:
#   vd_window_at PID "X Y W H"  print the id of the process's visible window with that geometry
#   vd_covers PID "X Y W H"...  whether the process has a visible window at each geometry
#   vd_covered PID / vd_uncovered PID  a window of the process on every monitor / on none
#   vd_first_has_keyboard PID  the process's window on the first monitor has the keyboard focus
#   vd_tray_to_corner move the tray to the root's bottom-right corner, outside every monitor
#   vd_tray_icon PID  print the id of the process's icon window docked in the tray
# Controls, by name through the accessibility bus (tests/e2e/atspi.py):
#   vd_accessible_start  bring up the accessibility bus; then run Vesperlock with
#                     QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for it to show its controls there
#   vd_atspi ARGS...  atspi.py, which clicks, fills, waits for and tells the focus of a control
#   vd_tray_choose PID [ITEM [SHOT]]  open the tray menu (and click its item ITEM, "Paused*" for
#                     a prefix; with a screenshot of the open menu into SHOT)
#   vd_code_field_has_keyboard PID  the overlay's "Unlock code" field holds the keyboard
# After vd_start, DISPLAY names the new display and VD_PIDS lists the processes to stop.
# Run the caller under dbus-run-session: without a session bus Qt starts dbus-launch, which
# outlives the run.

VD_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
VD_PIDS=()
VD_MONITORS=()
# The code AppDelegate::verificationCode names: "--verify" types it into its own overlay.
VD_VERIFY_CODE=cjnxhzjv-uzqavjro

vd_wait_for() {  # vd_wait_for SECONDS COMMAND...: retries COMMAND until it succeeds
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.1
    done
}

# Fails naming the Debian package of each missing tool: installing is the README commands' job
# (scripts/install-deps.sh), never a test's.
vd_require() {  # TOOL:PACKAGE...
    local pair missing=()
    for pair in "$@"; do
        command -v "${pair%%:*}" >/dev/null || missing+=("${pair%%:*} (package ${pair#*:})")
    done
    [ "${#missing[@]}" = 0 ] && return 0
    local list
    list="$(printf '%s, ' "${missing[@]}")"
    echo "FAIL: missing ${list%, }; scripts/install-deps.sh installs it" >&2
    return 1
}

vd_start() {
    local with_wm=0 n="" xpid numberfile root=2080x800
    local left=1280/338x800/211+0+0 right=800/211x600/158+1280+0
    [ "${1:-}" = "--wm" ] && with_wm=1
    vd_require Xvfb:xvfb xrandr:x11-xserver-utils xdpyinfo:x11-utils || return 1
    if [ "$with_wm" = 1 ]; then
        vd_require openbox:openbox tint2:tint2 xdotool:xdotool xprop:x11-utils || return 1
    fi
    VD_MONITORS=("0 0 1280 800" "1280 0 800 600")
    if [ "${VD_LAYOUT:-}" = wide ]; then
        root=3840x1080
        left=1920/508x1080/286+0+0
        right=1920/508x1080/286+1920+0
        VD_MONITORS=("0 0 1920 1080" "1920 0 1920 1080")
    elif [ "${VD_LAYOUT:-}" = large ]; then
        root=3200x1080
        left=1920/508x1080/286+0+0
        right=1280/338x1024/271+1920+0
        VD_MONITORS=("0 0 1920 1080" "1920 0 1280 1024")
    elif [ "${VD_LAYOUT:-}" = short ]; then
        left=1280/338x200/53+0+0
        VD_MONITORS=("0 0 1280 200" "1280 0 800 600")
    fi
    numberfile="$(mktemp)"
    # Xvfb picks the first free display number itself and writes it to the given descriptor.
    # -noreset: otherwise the server resets when xrandr disconnects and the monitors vanish.
    Xvfb -displayfd 3 -screen 0 "${root}x24" -nolisten tcp -noreset 3>"$numberfile" \
        >/dev/null 2>&1 &
    xpid=$!
    if vd_wait_for 10 grep -q . "$numberfile"; then
        n="$(head -1 "$numberfile")"
    fi
    rm -f "$numberfile"
    if [ -z "$n" ] || ! vd_wait_for 10 xdpyinfo -display ":$n"; then
        kill "$xpid" 2>/dev/null
        echo "Xvfb did not start" >&2
        return 1
    fi
    VD_PIDS+=("$xpid")
    export DISPLAY=":$n"
    # The first monitor owns the output "screen", or Qt reports a third, whole-root screen.
    xrandr --setmonitor '*LEFT' "$left" screen >/dev/null
    xrandr --setmonitor RIGHT "$right" none >/dev/null
    if [ "$with_wm" = 1 ]; then
        # VD_OPENBOX_RC: a configuration of the test's own, for rules of a window manager.
        openbox --sm-disable ${VD_OPENBOX_RC:+--config-file "$VD_OPENBOX_RC"} >/dev/null 2>&1 &
        VD_PIDS+=("$!")
        vd_wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
        tint2 -c "$VD_DIR/tint2rc" >/dev/null 2>&1 &
        VD_PIDS+=("$!")
        vd_wait_for 10 xdotool search --classname tint2
    fi
}

# In either layout the root's bottom-right corner lies below the second monitor and right of the
# first, so a panel there is never under an overlay window.
vd_tray_to_corner() {
    local size
    size="$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
    # The panel is 120x30; the margin keeps it clear of the edges as before (1950,765 on 2080x800).
    xdotool windowmove "$(xdotool search --classname tint2 | head -1)" \
        "$((${size% *} - 130))" "$((${size#* } - 35))"
}

vd_stop() {
    local pid i
    for ((i = ${#VD_PIDS[@]} - 1; i >= 0; i--)); do
        pid="${VD_PIDS[$i]}"
        kill "$pid" 2>/dev/null
    done
    for pid in "${VD_PIDS[@]}"; do
        wait "$pid" 2>/dev/null
    done
    VD_PIDS=()
}

# A configuration whose code is CODE, with a grace of 1 and a bedtime window of 23:30 to 08:00.
vd_write_config() {  # FILE CODE
    local digest
    digest="$(printf '%s' "$2" | sha256sum | cut -d' ' -f1)"
    cat >"$1" <<JSON
{
  "end" : "08:00",
  "graceMinutes" : 1,
  "message" : "Time to sleep",
  "passcodeSHA256" : "$digest",
  "start" : "23:30"
}
JSON
}

# The same with the self-verification code, the configuration "--verify" passes with.
vd_write_verify_config() {  # FILE
    vd_write_config "$1" "$VD_VERIFY_CODE"
}

# Waits until FILE has at least COUNT lines matching PATTERN (grep's basic regular expression).
vd_wait_lines() {  # FILE PATTERN COUNT SECONDS
    local deadline=$((SECONDS + $4)) count
    while :; do
        # Nothing counted yet while the file does not exist (the process may not have started).
        count="$(grep -c -- "$2" "$1" 2>/dev/null)"
        [ "${count:-0}" -ge "$3" ] && return 0
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

# Waits up to SECONDS for PID to end and sets status to its exit status, or "still running".
# Not in a command substitution: a subshell cannot wait for this shell's children.
vd_finish() {  # PID SECONDS
    local deadline=$((SECONDS + $2))
    while kill -0 "$1" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            status="still running"
            return
        fi
        sleep 0.1
    done
    status=0
    wait "$1" || status=$?
    # Reaped: its number may go to another process, which the cleanup must not stop.
    local i
    for i in "${!VD_STARTED[@]}"; do
        if [ "${VD_STARTED[$i]}" = "$1" ]; then unset 'VD_STARTED[i]'; fi
    done
}

# Processes a test starts beside the desktop, stopped by vd_cleanup: vd_track PID...
VD_STARTED=()
vd_track() { VD_STARTED+=("$@"); }

# An EXIT trap: stops the tracked processes and the desktop, removes "$work", keeps the status.
# A script that defines vd_keep has it called first, to keep what it wants of "$work".
vd_cleanup() {
    local status=$? pid deadline
    # Stopping what already ended fails; that must not turn a passing run into a failure.
    set +e
    declare -F vd_keep >/dev/null && vd_keep
    # Asked first, so that a tracked shell runs its own EXIT trap; woken, should it be stopped.
    for pid in "${VD_STARTED[@]}"; do
        kill "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null
    done
    deadline=$((SECONDS + 3))
    for pid in "${VD_STARTED[@]}"; do
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    vd_stop
    [ -n "${work:-}" ] && rm -rf "$work"
    exit "$status"
}

# Runs the calling script again on a session bus of its own, once: without one Qt starts
# dbus-launch, which outlives the run.
vd_own_session_bus() {  # SCRIPT ARGUMENTS...
    [ -n "${VD_SESSION_BUS:-}" ] && return 0
    export VD_SESSION_BUS=1
    exec dbus-run-session -- bash "$@"
}

vd_tray_icon() {
    local id size
    # Every Qt window carries _XEMBED_INFO; the docked icon is the small, viewable one.
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        size="$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
        if xprop -id "$id" _XEMBED_INFO 2>/dev/null | grep -q '=' &&
            [ "${size% *}" -le 64 ] && [ "${size#* }" -le 64 ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# The xdotool command that clicks the middle of a window, as words.
vd_centre_click_of() {  # WINDOW
    local size
    size="$(xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
    [ -n "$size" ] || return 1
    echo "xdotool mousemove --window $1 $((${size% *} / 2)) $((${size#* } / 2)) click 1"
}

vd_window_at() {  # PID "X Y WIDTH HEIGHT"
    local id geometry
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        geometry="$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4}
            /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')"
        if [ "$geometry" = "$2" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

vd_covers() {  # PID "X Y WIDTH HEIGHT"...
    local pid="$1" geometry
    shift
    for geometry in "$@"; do
        vd_window_at "$pid" "$geometry" >/dev/null || return 1
    done
}

vd_covered() { vd_covers "$1" "${VD_MONITORS[@]}"; }  # PID

vd_uncovered() {  # PID
    local geometry
    for geometry in "${VD_MONITORS[@]}"; do
        ! vd_window_at "$1" "$geometry" >/dev/null || return 1
    done
}

# The overlay's code field lives in the first monitor's window: the keyboard goes there.
vd_first_has_keyboard() {  # PID
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(vd_window_at "$1" "${VD_MONITORS[0]}")" ]
}

# A PNG's pixel as "R G B", 0 to 255.
vd_pixel() {  # IMAGE X Y
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 \
        -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info:
}

# The binary "$binary" in the background with the overlay up for good and the configuration
# $work/NAME.json, its output in $work/NAME.out and .err; its pid lands in $pid.
vd_preview() {  # NAME [VARIABLE=VALUE...]
    local name="$1"
    shift
    env VESPERLOCK_PREVIEW=1 VESPERLOCK_CONFIG="$work/$name.json" "$@" "$binary" \
        >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    vd_track "$pid"
}

# The first monitor's part of a root screenshot.
vd_shoot_first_monitor() {  # OUT
    local x y w h
    read -r x y w h <<<"${VD_MONITORS[0]}"
    import -window root -crop "${w}x$h+$x+$y" +repage "$1"
}

# Whether at least COUNT (default 1) local sockets in DIR are listened on (flag 00010000 in
# /proc/net/unix). A socket file alone says nothing: a crash leaves one behind.
vd_listening() {  # DIR [COUNT]
    awk -v dir="$1/" -v count="${2:-1}" \
        '$4 == "00010000" && index($8, dir) == 1 {n++} END {exit !(n >= count)}' /proc/net/unix
}

vd_rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }  # PID: resident memory in kB

# The blur works on what the screens show: a gradient over the whole root, kept in FILE, is
# closer to a desktop than black.
vd_gradient_background() {  # FILE
    convert -size "$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" \
        gradient:'#2b5876'-'#4e4376' "$1"
    display -window root "$1"
}

# --- Controls by name, through the accessibility bus. ---
vd_accessible_start() {
    vd_require dbus-send:dbus /usr/libexec/at-spi-bus-launcher:at-spi2-core || return 1
    if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
        echo "FAIL: missing the Python module pyatspi (package python3-pyatspi); scripts/install-deps.sh installs it" >&2
        return 1
    fi
    # Qt joins the accessibility bus only when it is up as the application starts: asking for
    # its address starts it, and the registry follows on the first look at it.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null || { echo "FAIL: the accessibility bus did not start" >&2; return 1; }
    # No application has pid 0: the look alone is wanted. Callers may run under set -e.
    vd_atspi dump 0 >/dev/null 2>&1 || true
}

vd_atspi() { /usr/bin/python3 "$VD_DIR/atspi.py" "$@"; }

# Clicks the tray icon of PID, then the item of its menu named ITEM (a prefix when it ends in *).
vd_tray_choose() {  # PID [ITEM [SHOT]]
    local pid="$1" icon click
    shift
    vd_wait_for 10 vd_tray_icon "$pid" && icon="$(vd_tray_icon "$pid")" || return 1
    click="$(vd_centre_click_of "$icon")" || return 1
    # shellcheck disable=SC2086 # the command's words
    vd_atspi menu "$pid" "$@" -- $click
}

vd_code_field_has_keyboard() {  # PID
    vd_first_has_keyboard "$1" && vd_atspi focused "$1" "password text" "Unlock code"
}

VD_PASSED=0
VD_FAILED=0
vd_pass() {  # DESCRIPTION
    VD_PASSED=$((VD_PASSED + 1))
    echo "PASS: $1"
}

vd_fail() {  # DESCRIPTION
    VD_FAILED=$((VD_FAILED + 1))
    echo "FAIL: $1"
}

vd_check() {  # DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@"; then vd_pass "$what"; else vd_fail "$what"; fi
}

vd_verdict() {  # prints the count, and succeeds only when every check passed
    echo "$VD_PASSED passed, $VD_FAILED failed"
    [ "$VD_FAILED" = 0 ]
}
