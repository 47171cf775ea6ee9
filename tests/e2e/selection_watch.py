#!/usr/bin/env python3
# Watches who gives up the CLIPBOARD and PRIMARY selections (XFixes) and writes one line per
# change to standard output: "<selection> set <owner>" when a client sets the owner (0: a client
# emptied it), "<selection> gone" when it ended with its owner's window or connection.
import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
xfixes.XFixesSelectSelectionInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]


class SelectionNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("subtype", ctypes.c_int),
                ("owner", ctypes.c_ulong), ("selection", ctypes.c_ulong), ("timestamp", ctypes.c_ulong),
                ("selection_timestamp", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("selection", SelectionNotify), ("pad", ctypes.c_long * 24)]


SET_OWNER = 0
ALL_CHANGES = 1 | 2 | 4  # owner set, owner window destroyed, owner client closed

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
event_base, error_base = ctypes.c_int(), ctypes.c_int()
if not xfixes.XFixesQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
    sys.exit("no XFixes")
root = x11.XDefaultRootWindow(display)
names = {}
for name in (b"CLIPBOARD", b"PRIMARY"):
    atom = x11.XInternAtom(display, name, 0)
    names[atom] = name.decode()
    xfixes.XFixesSelectSelectionInput(display, root, atom, ALL_CHANGES)
print("watching", flush=True)
event = Event()
while True:
    x11.XNextEvent(display, ctypes.byref(event))
    if event.type != event_base.value:
        continue
    notify = event.selection
    name = names.get(notify.selection, "other")
    if notify.subtype == SET_OWNER:
        print(f"{name} set {notify.owner}", flush=True)
    else:
        print(f"{name} gone", flush=True)
