#!/usr/bin/env python3
"""A stand-in form of another program: two text fields, "Login" and "Password", at the left of
the screen. Once shown it writes the screen points of the fields' middles, one a line, to
$STANDIN_OUT.fields; every change writes both fields, one a line, to $STANDIN_OUT. Ends on its
own after 60 s."""
import os
import tkinter

root = tkinter.Tk()
root.title("Stand-in form")
root.geometry("+0+0")
fields = []
entries = []
for name in ("Login", "Password"):
    tkinter.Label(root, text=name).pack(anchor="w")
    value = tkinter.StringVar()
    entry = tkinter.Entry(root, textvariable=value, width=40, name=name.lower())
    entry.pack(padx=10, pady=10)
    fields.append(value)
    entries.append(entry)


def save(*_args):
    with open(os.environ["STANDIN_OUT"] + ".tmp", "w", encoding="utf-8", newline="") as out:
        out.write("\n".join(field.get() for field in fields) + "\n")
    os.replace(os.environ["STANDIN_OUT"] + ".tmp", os.environ["STANDIN_OUT"])


def write_points():
    root.update_idletasks()
    with open(os.environ["STANDIN_OUT"] + ".fields.tmp", "w", encoding="utf-8") as out:
        for entry in entries:
            out.write("%d %d\n" % (entry.winfo_rootx() + entry.winfo_width() // 2,
                                   entry.winfo_rooty() + entry.winfo_height() // 2))
    os.replace(os.environ["STANDIN_OUT"] + ".fields.tmp", os.environ["STANDIN_OUT"] + ".fields")


for field in fields:
    field.trace_add("write", save)
root.after(500, write_points)
root.after(60000, root.destroy)
root.mainloop()
