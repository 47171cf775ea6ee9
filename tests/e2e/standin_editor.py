#!/usr/bin/env python3
"""A stand-in text editor: one focused text area; once text arrives and has stayed the same
for a moment ($STANDIN_SETTLE tenths of a second, 5 by default), it is written to $STANDIN_OUT
(LF line breaks as Tk keeps them) and the editor ends. Ends on its own after 20 s."""
import os
import tkinter

root = tkinter.Tk()
root.title("Stand-in editor")
area = tkinter.Text(root, width=60, height=20)
area.pack()
last = [None, 0]
settle = int(os.environ.get("STANDIN_SETTLE", "5"))


def paste(_event):
    area.insert("insert", root.clipboard_get())
    return "break"


root.bind_all("<Control-v>", paste)


def check():
    text = area.get("1.0", "end-1c")
    if text and text == last[0]:
        last[1] += 1
        if last[1] >= settle:
            # Written aside and renamed into place, so a reader never sees the file half written.
            target = os.environ["STANDIN_OUT"]
            with open(target + ".part", "w", encoding="utf-8", newline="") as out:
                out.write(text)
            os.replace(target + ".part", target)
            root.destroy()
            return
    else:
        last[0], last[1] = text, 0
    root.after(100, check)


root.after(20000, root.destroy)
root.after(100, check)
area.focus_set()
root.after(200, root.focus_force)
root.mainloop()
