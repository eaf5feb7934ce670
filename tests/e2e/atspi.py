#!/usr/bin/python3
"""Finds Vesperlock's controls through the accessibility bus (AT-SPI) and works them with real
pointer and key events (xdotool), so that a test names what it clicks instead of counting keys.

The process must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on a session bus whose
accessibility bus is up (vd_accessible_start). A control is named by its role, as AT-SPI names
roles ("push button", "check box", "text", "password text", "menu item"), and its accessible
name: exact, or a prefix when NAME ends with "*".

  atspi.py dump PID                        the process's showing controls, one a line
  atspi.py wait PID ROLE NAME [SECONDS]    until such a control shows
  atspi.py click PID ROLE NAME             clicks the centre of the control
  atspi.py type PID ROLE NAME TEXT         clicks the field, selects its text, types TEXT over it
  atspi.py focused PID ROLE NAME           whether the control holds the keyboard focus
  atspi.py menu PID [ITEM [SHOT]] -- COMMAND...
                                           runs COMMAND (which opens a popup menu of PID), waits
                                           for the menu, takes a screenshot of the root into SHOT
                                           if given and clicks its item ITEM, if given
Exits 0 on success, 1 when the control is not found in time, 2 on a usage error.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 5.0
# Lists and tables (a file dialog's) hold many cells that no test works: not searched.
SKIP_INSIDE = {"list", "table", "tree", "tree table", "list box"}


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that just went away
            continue
    return None


def showing(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def matches(accessible, role, name):
    try:
        if role is not None and accessible.getRoleName() != role:
            return False
        text = accessible.name or ""
    except Exception:
        return False
    return text.startswith(name[:-1]) if name.endswith("*") else text == name


def walk(accessible, depth=0):
    """Every showing descendant, depth first, with its depth."""
    try:
        children = list(accessible)
    except Exception:
        return
    for child in children:
        if child is None or not showing(child):
            continue
        yield child, depth
        if child.getRoleName() not in SKIP_INSIDE:
            yield from walk(child, depth + 1)


def find(pid, role, name, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        app = application(pid)
        if app is not None:
            found = [a for a, _ in walk(app) if matches(a, role, name)]
            if len(found) > 1:
                sys.exit(f"atspi: {len(found)} showing controls are {role} {name!r}")
            if found:
                return found[0]
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.1)


def centre(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        return None
    return box.x + box.width // 2, box.y + box.height // 2


def click_centre(accessible):
    deadline = time.monotonic() + TIMEOUT
    while (point := centre(accessible)) is None:
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)
    subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"],
                   check=True)
    return True


def need(accessible, role, name):
    if accessible is None:
        print(f"atspi: no showing {role} {name!r}", file=sys.stderr)
        sys.exit(1)
    return accessible


def popup_menu(pid, command):
    """Runs COMMAND and returns the popup menu of PID that shows after it.

    A popup is no child of its application in Qt's tree: it is seen only through the event that
    says it shows, so the listener is in place before COMMAND runs."""
    menus = []

    def shown(event):
        source = event.source
        try:
            if (event.detail1 == 1 and source.getRoleName() in ("popup menu", "menu")
                    and source.get_process_id() == pid):
                menus.append(source)
                pyatspi.Registry.stop()
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    # A call the application answers after it has taken note of the new listener: events it
    # sends from then on reach this one.
    app = application(pid)
    if app is not None:
        app.getAttributes()

    def run():
        subprocess.run(command, check=False)
        return False

    GLib.idle_add(run)
    GLib.timeout_add(int(TIMEOUT * 1000), lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(shown, "object:state-changed:showing")
    return menus[0] if menus else None


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command, pid = argv[0], int(argv[1])
    rest = argv[2:]
    if command == "dump":
        app = application(pid)
        if app is None:
            print(f"atspi: no accessible application with pid {pid}", file=sys.stderr)
            return 1
        for accessible, depth in walk(app):
            print(f"{'  ' * depth}{accessible.getRoleName()} {accessible.name!r}")
        return 0
    if command == "wait" and len(rest) in (2, 3):
        timeout = float(rest[2]) if len(rest) == 3 else TIMEOUT
        return 0 if find(pid, rest[0], rest[1], timeout) is not None else 1
    if command == "click" and len(rest) == 2:
        return 0 if click_centre(need(find(pid, *rest), *rest)) else 1
    if command == "type" and len(rest) == 3:
        field = need(find(pid, rest[0], rest[1]), rest[0], rest[1])
        if not click_centre(field):
            return 1
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "20", rest[2]], check=True)
        return 0
    if command == "focused" and len(rest) == 2:
        field = find(pid, rest[0], rest[1], 0)
        return 0 if field is not None and field.getState().contains(pyatspi.STATE_FOCUSED) else 1
    if command == "menu" and "--" in rest:
        split = rest.index("--")
        item, opener = rest[:split], rest[split + 1:]
        if len(item) > 2 or not opener:
            sys.exit(__doc__)
        menu = popup_menu(pid, opener)
        if menu is None:
            print("atspi: no menu showed", file=sys.stderr)
            return 1
        if len(item) == 2:
            # Shown is not yet painted.
            time.sleep(0.5)
            subprocess.run(["import", "-window", "root", item[1]], check=False)
        if not item:
            return 0
        entries = [a for a in menu if a is not None and matches(a, "menu item", item[0])]
        if not entries:
            names = [a.name for a in menu if a is not None]
            print(f"atspi: no menu item {item[0]!r} among {names}", file=sys.stderr)
            return 1
        return 0 if click_centre(entries[0]) else 1
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
