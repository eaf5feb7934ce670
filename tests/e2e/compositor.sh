# Wayland compositors, headless, each with two outputs of different sizes, for running Vesperlock
# unattended. Each compositor insists on the XWayland display :0, so a test runs in its own
# mount, pid and network namespaces with a private /tmp. Source this file, then:
#   wl_enter_namespace "$@"   runs the calling script again inside fresh namespaces (once)
#   wl_private_tmp            a private /tmp; the host's stays reachable through wl_host_path
#   wl_start sway|mutter|kwin starts that compositor and sets WL_OUTPUTS ("X Y W H" each),
#                             WL_RUN (the environment for clients: WL_RUN[@] COMMAND...)
#   wl_start gnome            the whole GNOME Shell, with the AppIndicator extension for a tray
#                             and its notification service, on a session bus of its own
#   wl_stop                   stops it (the namespace ends with the script anyway)
# Fails with a message naming what is missing when a compositor cannot be brought up.
#
# sway refuses to run as root, so it and its clients run as the unprivileged user "nobody"
# (uid 65534); mutter and KWin run as root.

WL_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=virtual-desktop.sh
source "$WL_DIR/virtual-desktop.sh"
WL_NOBODY=65534
WL_PIDS=()
WL_RUN=()
WL_OUTPUTS=()

wl_enter_namespace() {
    if [ -n "${WL_INSIDE:-}" ]; then
        return 0
    fi
    local tool
    for tool in unshare ip setpriv; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
    done
    # unshare ignores SIGTERM (ctest's timeout): it then takes the whole namespace down with it.
    WL_INSIDE=1 exec unshare --mount --net --pid --fork --kill-child --mount-proc \
        bash "$0" "$@"
}

# The host's /tmp is bound to /mnt before a tmpfs hides it, so paths under it stay reachable.
wl_private_tmp() {
    mkdir -p /mnt && mount --bind /tmp /mnt && mount -t tmpfs -o mode=1777 tmpfs /tmp || {
        echo "FAIL: cannot give the namespace its own /tmp" >&2
        exit 1
    }
    # As a desktop's boot makes it: mutter and KWin only use it, they do not create it.
    mkdir -m 1777 /tmp/.X11-unix
    ip link set lo up
}

wl_host_path() {  # PATH: where PATH, named as the host sees it, is reachable in the namespace
    case "$1" in
    /tmp | /tmp/*) echo "/mnt${1#/tmp}" ;;
    *) echo "$1" ;;
    esac
}

wl_require() {  # COMPOSITOR COMMAND...: fails clearly when one of the commands is not installed
    local name="$1" tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "FAIL: $name cannot be started: $tool is not installed (scripts/install-deps.sh)" >&2
            exit 1
        fi
    done
}

wl_start() {
    export XDG_RUNTIME_DIR=/tmp/wl-run
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    "wl_start_$1" || {
        echo "FAIL: $1 did not come up; its log follows" >&2
        cat /tmp/compositor.log >&2
        exit 1
    }
}

wl_stop() {
    local pid
    for pid in "${WL_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    WL_PIDS=()
}

wl_start_sway() {
    wl_require sway sway swaymsg Xwayland grim wtype jq dbus-daemon
    chown "$WL_NOBODY:$WL_NOBODY" "$XDG_RUNTIME_DIR"
    mkdir -p /tmp/wl-home
    chown "$WL_NOBODY:$WL_NOBODY" /tmp/wl-home
    cat >/tmp/sway.conf <<CONF
xwayland enable
output HEADLESS-1 mode 1280x800 position 0 0
output HEADLESS-2 mode 800x600 position 1280 0
CONF
    chmod 644 /tmp/sway.conf
    # TZ passes through, so a clock on screen tells the time `date` gives here.
    local as=(setpriv --reuid="$WL_NOBODY" --regid="$WL_NOBODY" --clear-groups
        env -i PATH="$PATH" HOME=/tmp/wl-home XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" ${TZ+"TZ=$TZ"})
    "${as[@]}" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman sway -c /tmp/sway.conf >/tmp/compositor.log 2>&1 &
    WL_PIDS+=("$!")
    vd_wait_for 10 test -S "$XDG_RUNTIME_DIR/wayland-1" || return 1
    vd_wait_for 10 sh -c "ls $XDG_RUNTIME_DIR/sway-ipc.*.sock" || return 1
    local bus
    bus="$("${as[@]}" dbus-daemon --session --fork --print-address=1)" || return 1
    # What a session started by sway hands its programs.
    WL_RUN=("${as[@]}" WAYLAND_DISPLAY=wayland-1 DISPLAY=:0 XDG_SESSION_TYPE=wayland
        SWAYSOCK="$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)" DBUS_SESSION_BUS_ADDRESS="$bus")
    vd_wait_for 10 "${WL_RUN[@]}" swaymsg -t get_outputs || return 1
    WL_OUTPUTS=("0 0 1280 800" "1280 0 800 600")
}

wl_start_mutter() {
    wl_require mutter mutter Xwayland dbus-daemon xdotool
    local bus
    bus="$(dbus-daemon --session --fork --print-address=1)" || return 1
    export DBUS_SESSION_BUS_ADDRESS="$bus"
    mutter --headless --wayland --wayland-display=wayland-1 --virtual-monitor 1280x800 \
        --virtual-monitor 800x600 >/tmp/compositor.log 2>&1 &
    WL_PIDS+=("$!")
    vd_wait_for 15 test -S /tmp/.X11-unix/X0 || return 1
    # Without mutter's own authority file, X clients are refused for the first 12 to 24 seconds.
    vd_wait_for 10 sh -c "ls $XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" || return 1
    # The X tools of the test itself (xdotool, xwininfo) run as the same user as its clients.
    export DISPLAY=:0 XAUTHORITY="$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*)"
    WL_RUN=(env WAYLAND_DISPLAY=wayland-1 DISPLAY=:0 XDG_SESSION_TYPE=wayland
        XDG_CURRENT_DESKTOP=GNOME XAUTHORITY="$XAUTHORITY")
    vd_wait_for 15 "${WL_RUN[@]}" xdpyinfo || return 1
    WL_OUTPUTS=("0 0 1280 800" "1280 0 800 600")
}

wl_start_kwin() {
    wl_require kwin kwin_wayland kscreen-doctor Xwayland dbus-daemon xdotool
    local bus
    bus="$(dbus-daemon --session --fork --print-address=1)" || return 1
    export DBUS_SESSION_BUS_ADDRESS="$bus"
    # Debian's kwin_wayland carries a file capability that a container may refuse to grant; a
    # plain copy, bound over it in this namespace only, runs the same.
    cp /usr/bin/kwin_wayland /tmp/kwin_wayland && mount --bind /tmp/kwin_wayland /usr/bin/kwin_wayland ||
        return 1
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 kwin_wayland --virtual --xwayland --socket wayland-1 \
        --width 1280 --height 800 --output-count 2 --no-lockscreen --no-global-shortcuts \
        --no-kactivities >/tmp/compositor.log 2>&1 &
    WL_PIDS+=("$!")
    vd_wait_for 15 test -S "$XDG_RUNTIME_DIR/wayland-1" || return 1
    vd_wait_for 15 test -S /tmp/.X11-unix/X0 || return 1
    WL_RUN=(env WAYLAND_DISPLAY=wayland-1 DISPLAY=:0 XDG_SESSION_TYPE=wayland
        XDG_CURRENT_DESKTOP=KDE)
    vd_wait_for 15 "${WL_RUN[@]}" xdpyinfo || return 1
    export DISPLAY=:0
    # KWin's virtual outputs share one size: the second, turned, differs from the first.
    "${WL_RUN[@]}" kscreen-doctor output.Virtual-1.rotation.left >/dev/null 2>&1 || return 1
    vd_wait_for 10 sh -c "${WL_RUN[*]} xrandr --listactivemonitors | grep -q '800/.*x1280/'" ||
        return 1
    WL_OUTPUTS=("0 0 1280 800" "1280 0 800 1280")
}

wl_gnome_has_owner() {  # NAME: someone owns NAME on the session bus
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep true >/dev/null
}

wl_gnome_overview() {  # true|false: whether the overview is open
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null |
        grep "<$1>" >/dev/null
}

wl_start_gnome() {
    wl_require gnome gnome-shell gsettings gdbus Xwayland dbus-daemon xdotool
    local extension=ubuntu-appindicators@ubuntu.com
    if [ ! -d "/usr/share/gnome-shell/extensions/$extension" ]; then
        echo "FAIL: gnome: the AppIndicator extension is not installed (package" \
            "gnome-shell-extension-appindicator; scripts/install-deps.sh)" >&2
        exit 1
    fi
    # The shell asks logind for its session and ends when it sees systemd but gets no answer; it
    # needs a system bus, too. A /run of the namespace's own hides the host's. The bus starts no
    # services: the system's own (accounts, polkit, PackageKit) would act on the host's files.
    mount -t tmpfs -o mode=755 tmpfs /run && mkdir /run/dbus || return 1
    cat >/tmp/system-bus.conf <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file=/tmp/system-bus.conf --fork || return 1
    # Settings live in the user's dconf database: a home of its own keeps the host's out.
    export HOME=/tmp/wl-home XDG_CONFIG_HOME=/tmp/wl-home/.config
    export XDG_DATA_HOME=/tmp/wl-home/.local/share XDG_CACHE_HOME=/tmp/wl-home/.cache
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    local bus
    bus="$(dbus-daemon --session --fork --print-address=1)" || return 1
    export DBUS_SESSION_BUS_ADDRESS="$bus"
    gsettings set org.gnome.shell enabled-extensions "['$extension']" &&
        gsettings set org.gnome.desktop.interface enable-hot-corners false || return 1
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland gnome-shell --headless --wayland \
        --wayland-display=wayland-1 --virtual-monitor 1280x800 --virtual-monitor 800x600 \
        >/tmp/compositor.log 2>&1 &
    WL_PIDS+=("$!")
    # A loaded machine takes its time: the shell loads all its JavaScript before it answers.
    vd_wait_for 60 test -S /tmp/.X11-unix/X0 || return 1
    vd_wait_for 30 sh -c "ls $XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" || return 1
    export DISPLAY=:0 XAUTHORITY="$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*)"
    WL_RUN=(env WAYLAND_DISPLAY=wayland-1 DISPLAY=:0 XDG_SESSION_TYPE=wayland
        XDG_CURRENT_DESKTOP=GNOME XAUTHORITY="$XAUTHORITY")
    # Up once the extension hosts the tray and the shell's service takes notices.
    vd_wait_for 60 wl_gnome_has_owner org.kde.StatusNotifierWatcher || return 1
    vd_wait_for 60 wl_gnome_has_owner org.freedesktop.Notifications || return 1
    # The shell opens the overview after login; tests begin on the desktop, as once the user has
    # closed it. Closed before it has opened, it would open afterwards: first it is waited for.
    vd_wait_for 30 wl_gnome_overview true
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' \
        >/dev/null || return 1
    vd_wait_for 30 wl_gnome_overview false || return 1
    WL_OUTPUTS=("0 0 1280 800" "1280 0 800 600")
}
