#!/usr/bin/env python3
"""Checks that includes between the program's folders point only down the layers:
platform < foundation < database < tools < app < mainwindow. The starter uses the command
channel, the signal set-up and the path helpers only. Given the folder of the Qt Widgets headers,
it also checks that the database layer and the starter include none of them; and only the platform
layer includes X11, XCB or Botan headers. Prints each include that breaks a rule and exits 1 when
there is one.

Usage: check_includes.py [source root] [Qt Widgets include folder]"""
import pathlib
import re
import sys

LAYERS = ["platform", "foundation", "database", "tools", "app", "mainwindow"]
# What each folder outside the layers may include, file by file where it is narrower.
STARTER_MAY_INCLUDE = {"platform/CommandChannel.h", "platform/TerminationSignal.h",
                       "foundation/api_paths.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
# Folders whose sources use no widgets: the model and the companion program.
WITHOUT_WIDGETS = {"database", "starter"}
PLATFORM_ONLY = ("X11/", "xcb/", "botan/")


def allowed(folder: str, target: str) -> bool:
    top = target.split("/", 1)[0]
    if top not in LAYERS:
        return True  # the folder's own headers and generated ones such as BuildSettings.h
    if folder == "starter":
        return target in STARTER_MAY_INCLUDE
    return LAYERS.index(top) <= LAYERS.index(folder)


def system_fault(folder: str, header: str, widget_headers: set) -> str:
    if folder in WITHOUT_WIDGETS and (header.startswith("QtWidgets/") or header in widget_headers):
        return "a Qt Widgets header"
    if folder != "platform" and header.startswith(PLATFORM_ONLY):
        return "a header only the platform layer may use"
    return ""


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    widgets_folder = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else None
    widget_headers = {p.name for p in widgets_folder.iterdir()} if widgets_folder else set()
    if widgets_folder and "QWidget" not in widget_headers:
        print(f"{widgets_folder} holds no Qt Widgets headers")
        return 1
    wrong = []
    checked = 0
    for folder in LAYERS + ["starter"]:
        for path in sorted((root / folder).glob("*.[ch]*")):
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                where = f"{path.relative_to(root)}:{number}: {folder} includes"
                match = INCLUDE.match(line)
                if match:
                    checked += 1
                    if not allowed(folder, match.group(1)):
                        wrong.append(f"{where} {match.group(1)}, which points up")
                    continue
                match = SYSTEM_INCLUDE.match(line)
                if match:
                    checked += 1
                    fault = system_fault(folder, match.group(1), widget_headers)
                    if fault:
                        wrong.append(f"{where} {match.group(1)}, {fault}")
    for line in wrong:
        print(line)
    print(f"{checked} includes checked, {len(wrong)} breaking a rule")
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
