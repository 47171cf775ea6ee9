#!/usr/bin/env python3
"""Checks what the compiler cannot see of the include rules. The build gives each layer an include
root of its own folder and the folders below (platform < foundation < database < tools < app <
mainwindow), without the internal/ headers of another layer, and the database layer no Qt Gui or
Qt Widgets folder, so an include that points up, reaches a writable state or a window module
there does not compile (layering.CompilerHoldsTheLayers). What is left: no include names a path
with "..", which would reach past those roots from the including file's folder, nor a macro,
which could hide one; the starter, whose root holds the platform and foundation folders whole,
includes only the command channel, the signal set-up and the path helpers and no Qt Widgets or
Qt Gui header, written with its module folder ("QtWidgets/QWidget") or, given the folders of those
headers, by its bare name ("QWidget"); only the platform layer includes X11 or XCB headers, which
every compile line reaches. First checks itself on planted includes, then prints each include
that breaks a rule and exits 1 when there is one.

Usage: check_includes.py [source root] [Qt Widgets or Qt Gui include folder]..."""
import pathlib
import re
import sys

LAYERS = ["platform", "foundation", "database", "tools", "app", "mainwindow"]
# What each folder outside the layers may include, file by file where it is narrower.
STARTER_MAY_INCLUDE = {"platform/CommandChannel.h", "platform/TerminationSignal.h",
                       "foundation/api_paths.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
MACRO_INCLUDE = re.compile(r'^\s*#\s*include\s+([A-Za-z_]\w*)')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
# The companion program uses neither widgets nor Qt Gui, though its compile line reaches them.
WITHOUT_WINDOWS = {"starter"}
WINDOW_MODULES = ("QtWidgets/", "QtGui/")
PLATFORM_ONLY = ("X11/", "xcb/", "botan/")


def allowed(folder: str, target: str) -> bool:
    if folder != "starter" or target.split("/", 1)[0] not in LAYERS:
        return True  # the layers' roots hold what they may include; generated headers
    return target in STARTER_MAY_INCLUDE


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
    macro = MACRO_INCLUDE.match(line)
    if macro:
        return f"{macro.group(1)}, an include through a macro"
    match = INCLUDE.match(line) or SYSTEM_INCLUDE.match(line)
    if not match:
        return None
    target = match.group(1)
    if relative(target):
        return f"{target}, a path through .."
    if match.re is INCLUDE:
        return "" if allowed(folder, target) else f"{target}, which the starter may not use"
    reason = system_fault(folder, target, window_headers)
    return f"{target}, {reason}" if reason else ""


# Planted includes: (folder, line, whether it breaks a rule). The bare names stand for the
# headers of the folders given on the command line.
PLANTED_HEADERS = {"QWidget", "QColor"}
SAMPLES = [
    ("database", '#include "../app/WindowMode.h"', True),
    ("database", '#include "./../app/mdlMain.h"', True),
    ("mainwindow", '#include "../app/internal/StateAccess.h"', True),
    ("app", '#include <../foundation/RichText.h>', True),
    ("mainwindow", '#include WRITABLE', True),
    ("starter", '#include "foundation/mdlINI.h"', True),
    ("starter", '#include <QtWidgets/QWidget>', True),
    ("starter", '#include <QtGui/QColor>', True),
    ("starter", '#include <QColor>', True),
    ("foundation", '#include <X11/Xlib.h>', True),
    ("mainwindow", '#include <xcb/xcb.h>', True),
    ("database", '#include "database/Database.h"', False),
    ("database", '#include "foundation/api_text.h"', False),
    ("starter", '#include <QString>', False),
    ("starter", '#include <QtCore/QByteArray>', False),
    ("starter", '#include "platform/CommandChannel.h"', False),
    ("tools", '#include <QWidget>', False),
    ("foundation", '#include <QtGui/QColor>', False),
    ("platform", '#include <X11/Xlib.h>', False),
    ("app", '#include "mdlMain_impl.h"', False),
    ("app", '#include "app/internal/StateAccess.h"', False),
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
        for path in sorted([*(root / folder).glob("*.[ch]*"), *(root / folder).glob("internal/*.h")]):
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
