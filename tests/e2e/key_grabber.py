"""Another program that holds a key combination: grabs Super+Q on the root window, with and
without Caps Lock and Num Lock, writes "grabbed" to OUT (the first argument) once the server has
granted it, then a line "press" for each press of the combination it receives.
With --probe in place of OUT it only asks whether some client holds the combination: the exit
status is 0 when one does (its grab is refused), 1 when it is free."""
import ctypes
import sys

LOCK, NUM_LOCK, SUPER = 1 << 1, 1 << 4, 1 << 6
KEY_PRESS = 2
VARIANTS = (0, LOCK, NUM_LOCK, LOCK | NUM_LOCK)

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
xlib.XUngrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
xlib.XSetErrorHandler.argtypes = [ERROR_HANDLER]
xlib.XSetErrorHandler.restype = ctypes.c_void_p

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = xlib.XDefaultRootWindow(display)
q = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(b"q"))

if sys.argv[1] == "--probe":
    refused = []
    on_error = ERROR_HANDLER(lambda _display, _error: refused.append(1) or 0)
    xlib.XSetErrorHandler(on_error)
    for locks in VARIANTS:
        xlib.XGrabKey(display, q, SUPER | locks, root, 0, 1, 1)
    xlib.XSync(display, 0)
    for locks in VARIANTS:
        xlib.XUngrabKey(display, q, SUPER | locks, root)
    xlib.XSync(display, 0)
    sys.exit(0 if refused else 1)

for locks in VARIANTS:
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
