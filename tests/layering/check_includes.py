#!/usr/bin/env python3
"""Checks that includes between the program's folders point only down the layers:
platform < foundation < database < tools < app < mainwindow. The starter uses the command
channel, the signal set-up and the path helpers only. No include names a path with "..", which
would reach past the include roots the build gives each layer. The database layer and the starter
include no Qt Widgets or Qt Gui header, written with its module folder ("QtWidgets/QWidget") or,
given the folders of those headers, by its bare name ("QWidget"); only the platform layer includes
X11, XCB or Botan headers. First checks itself on planted includes, then prints each include that
breaks a rule and exits 1 when there is one.

Usage: check_includes.py [source root] [Qt Widgets or Qt Gui include folder]..."""
import pathlib
import re
import sys

LAYERS = ["platform", "foundation", "database", "tools", "app", "mainwindow"]
# What each folder outside the layers may include, file by file where it is narrower.
STARTER_MAY_INCLUDE = {"platform/CommandChannel.h", "platform/TerminationSignal.h",
                       "foundation/api_paths.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
# Folders below the window-facing layers whose sources use neither widgets nor Qt Gui: the model
# and the companion program.
WITHOUT_WINDOWS = {"database", "starter"}
WINDOW_MODULES = ("QtWidgets/", "QtGui/")
PLATFORM_ONLY = ("X11/", "xcb/", "botan/")


def allowed(folder: str, target: str) -> bool:
    top = target.split("/", 1)[0]
    if top not in LAYERS:
        return True  # the folder's own headers and generated ones such as BuildSettings.h
    if folder == "starter":
        return target in STARTER_MAY_INCLUDE
    return LAYERS.index(top) <= LAYERS.index(folder)


def relative(target: str) -> bool:
    return ".." in target.split("/")


def system_fault(folder: str, header: str, window_headers: set) -> str:
    if folder in WITHOUT_WINDOWS and (header.startswith(WINDOW_MODULES) or header in window_headers):
        return "a Qt Widgets or Qt Gui header"
    if folder != "platform" and header.startswith(PLATFORM_ONLY):
        return "a header only the platform layer may use"
    return ""


def fault(folder: str, line: str, window_headers: set) -> str | None:
    """None for a line that is no include, "" for an include that keeps the rules, else what it breaks."""
    match = INCLUDE.match(line) or SYSTEM_INCLUDE.match(line)
    if not match:
        return None
    target = match.group(1)
    if relative(target):
        return f"{target}, a path through .."
    if match.re is INCLUDE:
        return "" if allowed(folder, target) else f"{target}, which points up"
    reason = system_fault(folder, target, window_headers)
    return f"{target}, {reason}" if reason else ""


# Planted includes: (folder, line, whether it breaks a rule). The bare names stand for the
# headers of the folders given on the command line.
PLANTED_HEADERS = {"QWidget", "QColor"}
SAMPLES = [
    ("database", '#include "../app/WindowMode.h"', True),
    ("database", '#include "./../app/mdlMain.h"', True),
    ("mainwindow", '#include "../app/mdlMain.h"', True),
    ("app", '#include <../foundation/RichText.h>', True),
    ("database", '#include "app/WindowMode.h"', True),
    ("starter", '#include "foundation/mdlINI.h"', True),
    ("database", '#include <QtWidgets/QWidget>', True),
    ("database", '#include <QtGui/QColor>', True),
    ("database", '#include <QWidget>', True),
    ("starter", '#include <QColor>', True),
    ("foundation", '#include <X11/Xlib.h>', True),
    ("database", '#include "database/Database.h"', False),
    ("database", '#include "foundation/api_text.h"', False),
    ("database", '#include <QString>', False),
    ("database", '#include <QtCore/QByteArray>', False),
    ("starter", '#include "platform/CommandChannel.h"', False),
    ("tools", '#include <QWidget>', False),
    ("foundation", '#include <QtGui/QColor>', False),
    ("platform", '#include <X11/Xlib.h>', False),
    ("app", '#include "mdlMain_impl.h"', False),
]


def self_test() -> list:
    return [f"{folder}: {line} {'passes' if breaks else 'is refused'}"
            for folder, line, breaks in SAMPLES if bool(fault(folder, line, PLANTED_HEADERS)) != breaks]


def main() -> int:
    failures = self_test()
    for line in failures:
        print("self-test:", line)
    if failures:
        print("the checker does not work")
        return 1
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    window_headers = set()
    for folder in map(pathlib.Path, sys.argv[2:]):
        names = {p.name for p in folder.iterdir()}
        if not names & {"QWidget", "QColor"}:
            print(f"{folder} holds no Qt Widgets or Qt Gui headers")
            return 1
        window_headers |= names
    wrong = []
    checked = 0
    for folder in LAYERS + ["starter"]:
        for path in sorted((root / folder).glob("*.[ch]*")):
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                reason = fault(folder, line, window_headers)
                if reason is None:
                    continue
                checked += 1
                if reason:
                    wrong.append(f"{path.relative_to(root)}:{number}: {folder} includes {reason}")
    for line in wrong:
        print(line)
    print(f"{checked} includes checked, {len(wrong)} breaking a rule")
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
