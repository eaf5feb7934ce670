#!/usr/bin/python3
"""Presses keys by their X key codes through XTest, as a keyboard does, without remapping any
key (xdotool maps a spare key code to the symbol it is asked for, which hides what a layout does
with the real key). Each argument is one chord, codes joined by "+": rawkeys.py 37+24 presses
Control and the key where a US layout has Q."""
import ctypes
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("rawkeys.py: cannot open the display")
for chord in sys.argv[1:]:
    codes = [int(code) for code in chord.split("+")]
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)
    time.sleep(0.05)
x11.XCloseDisplay(display)
