#!/usr/bin/python3
"""A process's tray icon as a panel sees it on the session bus: the StatusNotifierItem it
registered with the watcher, and the DBusMenu behind it.
  sni.py item PID                 prints the item's bus name, object path and menu path
  sni.py tooltip PID              prints the title of the item's tooltip
  sni.py menu PID                 prints the menu's top-level entries, "ID ENABLED LABEL"
  sni.py click PID LABEL          sends "clicked" to the entry whose label starts with LABEL
  sni.py owner NAME               prints the command name of the process owning a bus name
  sni.py notices LOG PID          prints the summaries of Notify calls in LOG (dbus-monitor's
                                  output) sent by PID, each with the id the server answered
Fails (status 1) when the process has no item, or the entry is not there."""
import sys

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

bus = dbus.SessionBus()
daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                        "org.freedesktop.DBus")


def pid_of(name):
    try:
        return int(daemon.GetConnectionUnixProcessID(name))
    except dbus.DBusException:
        return None


def item_of(pid):
    """The (bus name, path) of the item PID registered, as the watcher lists it."""
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    for entry in watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                             dbus_interface=dbus.PROPERTIES_IFACE):
        # Entries are "SERVICE/PATH" or a bare service (then at /StatusNotifierItem).
        service, slash, path = str(entry).partition("/")
        if pid_of(service) == pid:
            return service, "/" + path if slash else "/StatusNotifierItem"
    sys.exit(f"sni.py: process {pid} has no item registered with the watcher")


def item_property(service, path, name):
    return bus.get_object(service, path).Get(ITEM, name, dbus_interface=dbus.PROPERTIES_IFACE)


def menu_entries(pid):
    service, path = item_of(pid)
    menu = item_property(service, path, "Menu")
    _, layout = bus.get_object(service, menu).GetLayout(0, -1, dbus.Array([], "s"),
                                                        dbus_interface=MENU)
    entries = []
    for child in layout[2]:
        properties = child[1]
        if properties.get("type") == "separator":
            continue
        # Absent means the default: enabled.
        entries.append((int(child[0]), bool(properties.get("enabled", True)),
                        str(properties.get("label", ""))))
    return service, menu, entries


def main(command, *arguments):
    if command == "item":
        service, path = item_of(int(arguments[0]))
        print(service, path, item_property(service, path, "Menu"))
    elif command == "tooltip":
        service, path = item_of(int(arguments[0]))
        print(item_property(service, path, "ToolTip")[2])
    elif command == "menu":
        for number, enabled, label in menu_entries(int(arguments[0]))[2]:
            print(number, str(enabled).lower(), label)
    elif command == "click":
        service, menu, entries = menu_entries(int(arguments[0]))
        for number, _, label in entries:
            if label.startswith(arguments[1]):
                # What a panel sends when the entry is clicked: it does not look at "enabled".
                bus.get_object(service, menu).Event(number, "clicked", dbus.Int32(0),
                                                    dbus.UInt32(0), dbus_interface=MENU)
                return
        sys.exit(f"sni.py: no entry starts with {arguments[1]!r}")
    elif command == "owner":
        pid = pid_of(arguments[0])
        if pid is None:
            sys.exit(f"sni.py: nobody owns {arguments[0]}")
        with open(f"/proc/{pid}/comm") as comm:
            print(comm.read().strip())
    elif command == "notices":
        print_notices(arguments[0], int(arguments[1]))
    else:
        sys.exit(f"sni.py: unknown command {command}")


def print_notices(log, pid):
    """dbus-monitor prints a call as a header line and one line per argument (the summary is
    the fourth), a reply as a header with reply_serial and its value on the next line."""
    with open(log) as file:
        lines = file.read().splitlines()
    calls = []  # (sender, serial, summary)
    answers = {}  # (destination, reply serial) -> answered id
    for index, line in enumerate(lines):
        fields = dict(part.split("=", 1) for part in line.replace(";", "").split() if "=" in part)
        if line.startswith("method call") and fields.get("member") == "Notify":
            summary = lines[index + 4].strip().removeprefix("string ").strip('"')
            calls.append((fields["sender"], fields["serial"], summary))
        elif line.startswith("method return") and index + 1 < len(lines):
            answers[(fields.get("destination"), fields.get("reply_serial"))] = \
                lines[index + 1].strip()
    senders = {sender: pid_of(sender) for sender, _, _ in calls}
    for sender, serial, summary in calls:
        if senders[sender] == pid:
            print(f"{summary} -> {answers.get((sender, serial), 'no answer')}")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
