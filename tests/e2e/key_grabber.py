"""Another program that holds a key combination: grabs Super+Q on the root window, with and
without Caps Lock and Num Lock, writes "grabbed" to OUT (the first argument) once the server has
granted it, then a line "press" for each press of the combination it receives."""
import ctypes
import sys

LOCK, NUM_LOCK, SUPER = 1 << 1, 1 << 4, 1 << 6
KEY_PRESS = 2

xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XStringToKeysym.restype = ctypes.c_ulong
xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                          ctypes.c_int, ctypes.c_int]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = xlib.XDefaultRootWindow(display)
q = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(b"q"))
for locks in (0, LOCK, NUM_LOCK, LOCK | NUM_LOCK):
    xlib.XGrabKey(display, q, SUPER | locks, root, 0, 1, 1)
xlib.XSync(display, 0)
with open(sys.argv[1], "a") as out:
    out.write("grabbed\n")
event = ctypes.create_string_buffer(192)  # an XEvent
while True:
    xlib.XNextEvent(display, event)
    if ctypes.c_int.from_buffer(event).value == KEY_PRESS:
        with open(sys.argv[1], "a") as out:
            out.write("press\n")
