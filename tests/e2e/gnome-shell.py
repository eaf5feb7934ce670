#!/usr/bin/python3
"""What a test asks GNOME Shell over the session bus, one command per call:
  gnome-shell.py outputs             the logical monitors, "X Y W H" a line
  gnome-shell.py screenshot FILE     the whole desktop into FILE (PNG)
  gnome-shell.py items               the StatusNotifier items, "PID SERVICE PATH" a line
  gnome-shell.py menu PID            the menu of PID's item, "ID ENABLED LABEL" a line
  gnome-shell.py click PID ID        sends the menu item ID of PID's item a "clicked" event
  gnome-shell.py keys KEY...         presses keys through a remote-desktop session: each KEY a
                                     key name (Super_L, Return, ...), a chord ("Control_L+q")
                                     or "text:CHARACTERS", typed one by one
A failed call ends with status 1 and the error on standard error."""
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, interface, method, args=None):
    return bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 10000,
                         None).unpack()


def outputs():
    state = call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                 "org.gnome.Mutter.DisplayConfig", "GetCurrentState")
    logical = state[2]
    # Each logical monitor: (x, y, scale, transform, primary, monitors, properties); its size is
    # that of its monitor's current mode.
    modes = {}
    for (connector, *_), monitor_modes, _ in state[1]:
        for mode in monitor_modes:
            if mode[6].get("is-current"):
                modes[connector] = (mode[1], mode[2])
    for x, y, scale, _, _, monitors, _ in logical:
        width, height = modes[monitors[0][0]]
        print(x, y, round(width / scale), round(height / scale))


def screenshot(file):
    # The shell serves screenshots to a few well-known names only; this process takes one.
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
         GLib.Variant("(su)", ("org.gnome.Screenshot", 4)))
    ok, _ = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                 "org.gnome.Shell.Screenshot", "Screenshot",
                 GLib.Variant("(bbs)", (False, False, file)))
    if not ok:
        sys.exit("the shell refused the screenshot")


def pid_of(name):
    return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)))[0]


def item_list():
    registered = call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                      "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher",
                                            "RegisteredStatusNotifierItems")))[0]
    result = []
    for entry in registered:
        # "SERVICE@PATH" (this watcher's form), "SERVICE/PATH" or a bare service.
        service, at, path = entry.partition("@")
        if not at:
            service, slash, path = entry.partition("/")
            path = slash + path
        path = path or "/StatusNotifierItem"
        try:
            result.append((pid_of(service), service, path))
        except GLib.Error:
            pass  # gone since it registered
    return result


def items():
    for pid, service, path in item_list():
        print(pid, service, path)


def item_menu(pid):
    for owner, service, path in item_list():
        if owner == int(pid):
            menu = call(service, path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")))[0]
            return service, menu
    sys.exit(f"no StatusNotifier item of process {pid}")


def menu(pid):
    service, path = item_menu(pid)
    _, (_, _, children) = call(service, path, "com.canonical.dbusmenu", "GetLayout",
                               GLib.Variant("(iias)", (0, -1, [])))
    for child_id, properties, _ in children:
        if properties.get("type") == "separator":
            continue
        # dbusmenu leaves out properties at their defaults: enabled unless it says otherwise.
        enabled = "true" if properties.get("enabled", True) else "false"
        print(child_id, enabled, properties.get("label", ""))


def click(pid, item):
    service, path = item_menu(pid)
    call(service, path, "com.canonical.dbusmenu", "Event",
         GLib.Variant("(isvu)", (int(item), "clicked", GLib.Variant("i", 0), 0)))


# X key symbols by name, the few a test presses; a single character stands for itself.
SYMBOLS = {"Super_L": 0xffeb, "Escape": 0xff1b, "Return": 0xff0d, "BackSpace": 0xff08,
           "Control_L": 0xffe3, "Shift_L": 0xffe1}


def key_symbol(name):
    if name in SYMBOLS:
        return SYMBOLS[name]
    if len(name) == 1:
        return ord(name)
    sys.exit(f"unknown key {name}")


def keys(names):
    chords = []
    for name in names:
        if name.startswith("text:"):
            chords += [[ord(character)] for character in name[5:]]
        else:
            chords.append([key_symbol(part) for part in name.split("+")])
    desktop = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                   "org.gnome.Mutter.RemoteDesktop", "CreateSession")[0]
    session = ("org.gnome.Mutter.RemoteDesktop", desktop, "org.gnome.Mutter.RemoteDesktop.Session")

    def key(symbol, pressed):
        call(*session, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (symbol, pressed)))

    call(*session, "Start")
    try:
        # The session's keyboard comes into being with its first event, which can be lost: a
        # Shift that types nothing first, then a moment for the new device to settle.
        key(SYMBOLS["Shift_L"], True)
        key(SYMBOLS["Shift_L"], False)
        time.sleep(0.3)
        for chord in chords:
            for symbol in chord:
                key(symbol, True)
            for symbol in reversed(chord):
                key(symbol, False)
            time.sleep(0.03)
        # A moment for the last keys to arrive before the session and its keyboard go away.
        time.sleep(0.3)
    finally:
        call(*session, "Stop")


def main():
    command, *args = sys.argv[1:] or ["help"]
    commands = {"outputs": outputs, "screenshot": screenshot, "items": items, "menu": menu,
                "click": click, "keys": lambda *names: keys(names)}
    if command not in commands:
        sys.exit(__doc__)
    try:
        commands[command](*args)
    except GLib.Error as error:
        sys.exit(f"gnome-shell.py {command}: {error.message}")


main()
