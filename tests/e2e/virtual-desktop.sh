# A private two-monitor X desktop for running Vesperlock unattended. Source this file, then:
#   vd_start [--wm]   start Xvfb on a free display with two monitors (1280x800 at 0,0 and
#                     800x600 at 1280,0 on a 2080x800 root); with --wm also openbox and a tray
#                     (tint2). With VD_LAYOUT=large in the environment the root is 3200x1080 and
#                     the monitors are 1920x1080 at 0,0 and 1280x1024 at 1920,0; with
#                     VD_LAYOUT=short the first monitor is 1280x200, too short for the overlay's
#                     content at its designed sizes.
#   vd_stop           stop everything vd_start started
#   vd_tray_to_corner move the tray to the root's bottom-right corner, outside both monitors
#   vd_tray_icon PID  print the id of the process's icon window docked in the tray
#   vd_open_tray_menu PID  click that icon, which opens its menu
#   vd_popup_tray_menu PID [ICON]  the same, returning as soon as the menu is up
#   vd_window_at PID "X Y W H"  print the id of the process's visible window with that geometry
#   vd_covers PID "X Y W H"...  whether the process has a visible window at each geometry
#   vd_check DESCRIPTION COMMAND...  runs a check and prints PASS or FAIL; vd_verdict sums them up
#   vd_finish PID SECONDS  waits for PID to end; status is its exit status or "still running"
# After vd_start, DISPLAY names the new display and VD_PIDS lists the processes to stop.
# Run the caller under dbus-run-session: without a session bus Qt starts dbus-launch, which
# outlives the run.

VD_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
VD_PIDS=()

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
    if [ "${VD_LAYOUT:-}" = large ]; then
        root=3200x1080
        left=1920/508x1080/286+0+0
        right=1280/338x1024/271+1920+0
    elif [ "${VD_LAYOUT:-}" = short ]; then
        left=1280/338x200/53+0+0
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
        openbox --sm-disable >/dev/null 2>&1 &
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

# A configuration whose code is the self-verification code (or another one) with a grace of 1.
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

# Waits up to SECONDS for PID to end and sets status to its exit status, or "still running".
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
}

# Processes a test starts beside the desktop, stopped by vd_cleanup: vd_track PID...
VD_STARTED=()
vd_track() { VD_STARTED+=("$@"); }

# An EXIT trap: stops the tracked processes and the desktop, removes "$work", keeps the status.
vd_cleanup() {
    local status=$? pid
    # Stopping what already ended fails; that must not turn a passing run into a failure.
    set +e
    for pid in "${VD_STARTED[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    vd_stop
    [ -n "${work:-}" ] && rm -rf "$work"
    exit "$status"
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

vd_open_tray_menu() {
    local icon
    # The icon docks a moment after the application starts.
    vd_wait_for 10 vd_tray_icon "$1"
    icon="$(vd_tray_icon "$1")" || return 1
    xdotool mousemove --window "$icon" 8 8 click 1
    sleep 0.7
}

# For runs that open the menu many times: waits for the menu itself rather than a fixed pause.
vd_popup_tray_menu() {  # PID [ICON]
    local icon="${2:-}" id deadline=$((SECONDS + 5))
    [ -n "$icon" ] || { vd_wait_for 10 vd_tray_icon "$1" && icon="$(vd_tray_icon "$1")"; } || return 1
    xdotool mousemove --window "$icon" 8 8 click 1
    # The menu is the process's other override-redirect window: the docked icon is one too, and
    # so is the icon's tooltip, which may still be up from the last click.
    while [ "$SECONDS" -lt "$deadline" ]; do
        for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
            if [ "$id" != "$icon" ] &&
                xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
                ! xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP; then
                # A moment for the menu to take the keyboard once mapped.
                sleep 0.1
                return 0
            fi
        done
        sleep 0.02
    done
    return 1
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

VD_PASSED=0
VD_FAILED=0
vd_check() {  # DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@"; then
        VD_PASSED=$((VD_PASSED + 1))
        echo "PASS: $what"
    else
        VD_FAILED=$((VD_FAILED + 1))
        echo "FAIL: $what"
    fi
}

vd_verdict() {  # prints the count, and succeeds only when every check passed
    echo "$VD_PASSED passed, $VD_FAILED failed"
    [ "$VD_FAILED" = 0 ]
}
