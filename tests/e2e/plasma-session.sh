# A KDE Plasma 5 session on Wayland, headless, with two outputs of different sizes (1280x800 and,
# turned, 800x1280 to its right), started piece by piece as a login starts it: KWin with
# XWayland, the activity manager, kded (which owns the StatusNotifier watcher) and plasmashell
# (the panel with its system tray, and the notification server). Source this file after
# compositor.sh, inside wl_enter_namespace and wl_private_tmp, then:
#   wl_start plasma           starts it and sets WL_OUTPUTS and WL_RUN as for the compositors;
#                             the session's home, logs and caches live under /tmp/plasma
#   plasma_eval SCRIPT        runs a Plasma desktop script in plasmashell, printing its print()s
#   plasma_panel              the first panel as "LOCATION THICKNESS SCREEN" (bottom 44 0)
#   plasma_screenshot FILE    a screenshot of both outputs, their bounding box (2080x1280)
# Fails with a message naming what is missing when a piece cannot be brought up; its log is
# /tmp/compositor.log (KWin) or /tmp/plasma/*.log.

# Debian keeps it in the architecture's folder; unmatched, the pattern names what is missing.
PLASMA_ACTIVITIES="$(echo /usr/lib/*/libexec/kactivitymanagerd)"

plasma_bus_owned() {  # NAME
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

plasma_eval() {  # SCRIPT
    dbus-send --session --print-reply=literal --dest=org.kde.plasmashell /PlasmaShell \
        org.kde.PlasmaShell.evaluateScript "string:$1" | sed 's/^ *//'
}

plasma_panel() {
    plasma_eval 'var p = panels()[0]; print(p.location + " " + p.height + " " + p.screen);' |
        grep -E '^[a-z]+ [0-9]+ [0-9]+$'
}

# The tray host is plasmashell's system tray: until it registers, Qt treats the tray as absent.
plasma_tray_host() {
    dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher \
        /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered 2>/dev/null |
        grep -q true
}

plasma_screenshot() {  # FILE
    # KWin hands screenshots only to programs whose desktop file lists its interface: Spectacle.
    rm -f "$1"
    timeout 30 "${WL_RUN[@]}" QT_QPA_PLATFORM=wayland spectacle --background --nonotify \
        --fullscreen --output "$1" >>/tmp/plasma/spectacle.log 2>&1 && test -s "$1"
}

plasma_fail() {  # MESSAGE: says what did not come up, with the end of the shell's logs
    local log
    echo "FAIL: $1" >&2
    for log in /tmp/plasma/kded5.log /tmp/plasma/plasmashell.log; do
        echo "--- the end of $log" >&2
        tail -n 20 "$log" >&2
    done
    return 1
}

wl_start_plasma() {
    wl_require plasma kwin_wayland kscreen-doctor Xwayland dbus-daemon xdotool kded5 plasmashell \
        spectacle "$PLASMA_ACTIVITIES"
    # A home of its own: Plasma writes its first-run configuration there.
    export HOME=/tmp/plasma/home
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache"
    mkdir -p /tmp/plasma "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    local bus
    bus="$(dbus-daemon --session --fork --print-address=1)" || return 1
    export DBUS_SESSION_BUS_ADDRESS="$bus"
    # Debian's kwin_wayland carries a file capability that a container may refuse to grant; a
    # plain copy, bound over it in this namespace only, runs the same.
    cp /usr/bin/kwin_wayland /tmp/kwin_wayland && mount --bind /tmp/kwin_wayland /usr/bin/kwin_wayland ||
        return 1
    # As a Plasma session runs it: with its global shortcuts (kglobalaccel lives in KWin).
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 kwin_wayland --virtual --xwayland --socket wayland-1 \
        --width 1280 --height 800 --output-count 2 --no-lockscreen --no-kactivities \
        >/tmp/compositor.log 2>&1 &
    WL_PIDS+=("$!")
    vd_wait_for 30 test -S "$XDG_RUNTIME_DIR/wayland-1" || return 1
    vd_wait_for 30 test -S /tmp/.X11-unix/X0 || return 1
    WL_RUN=(env WAYLAND_DISPLAY=wayland-1 DISPLAY=:0 XDG_SESSION_TYPE=wayland
        XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5)
    vd_wait_for 30 "${WL_RUN[@]}" xdpyinfo || return 1
    export DISPLAY=:0
    # KWin's virtual outputs share one size: the second, turned, differs from the first.
    "${WL_RUN[@]}" kscreen-doctor output.Virtual-1.rotation.left >/tmp/plasma/kscreen.log 2>&1 ||
        return 1
    vd_wait_for 20 sh -c "${WL_RUN[*]} xrandr --listactivemonitors | grep -q '800/.*x1280/'" ||
        return 1
    WL_OUTPUTS=("0 0 1280 800" "1280 0 800 1280")
    # Without the activity manager plasmashell gives up loading its shell.
    "${WL_RUN[@]}" "$PLASMA_ACTIVITIES" >/tmp/plasma/kactivitymanagerd.log 2>&1 &
    WL_PIDS+=("$!")
    "${WL_RUN[@]}" kded5 >/tmp/plasma/kded5.log 2>&1 &
    WL_PIDS+=("$!")
    "${WL_RUN[@]}" QT_QPA_PLATFORM=wayland plasmashell >/tmp/plasma/plasmashell.log 2>&1 &
    WL_PIDS+=("$!")
    local name
    for name in org.kde.StatusNotifierWatcher org.freedesktop.Notifications org.kde.plasmashell; do
        vd_wait_for 60 plasma_bus_owned "$name" || plasma_fail "nobody took the bus name $name" ||
            return 1
    done
    vd_wait_for 30 plasma_tray_host || plasma_fail "no tray registered with the watcher" || return 1
    vd_wait_for 30 plasma_panel || plasma_fail "plasmashell shows no panel" || return 1
}
