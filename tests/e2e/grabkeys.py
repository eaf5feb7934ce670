#!/usr/bin/python3
"""Another client that wants the whole keyboard, as a game or a stuck menu does: maps a small
window, asks the X server for an active keyboard grab on it and prints the answer (0 granted,
1 held by another client), then keeps a granted grab for SECONDS: grabkeys.py SECONDS"""
import ctypes
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_int, ctypes.c_ulong]
x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 0
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("grabkeys.py: cannot open the display")
window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0)
x11.XMapRaised(display, window)
x11.XSync(display, 0)
# The window must be viewable (3: not yet) before it can hold a grab; it is mapped soon.
status = 3
for _ in range(50):
    status = x11.XGrabKeyboard(display, window, 0, 1, 1, 0)
    if status != 3:
        break
    time.sleep(0.1)
print(status, flush=True)
if status == 0:
    time.sleep(seconds)
    x11.XUngrabKeyboard(display, 0)
    x11.XSync(display, 0)
x11.XCloseDisplay(display)
