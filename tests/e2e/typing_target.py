"""Another program's window with one text field: a Tk entry titled "Typing target" that has the
keyboard focus. What the field holds is written to OUT (the first argument) at each change."""
import os
import sys
import tkinter as tk

out = sys.argv[1]


def save(*_):
    # Written aside and renamed into place, so a reader never sees the file half written.
    with open(out + ".part", "w") as f:
        f.write(text.get())
    os.replace(out + ".part", out)


root = tk.Tk()
root.title("Typing target")
text = tk.StringVar()
text.trace_add("write", save)
entry = tk.Entry(root, textvariable=text, width=30)
entry.pack(padx=10, pady=10)
entry.focus_set()
save()
root.mainloop()
