#!/usr/bin/env python3
"""Checks that includes between the program's folders point only down the layers:
platform < foundation < database < tools < app < mainwindow. The starter uses the command
channel, the signal set-up and the path helpers only. Prints each include that points up or
sideways and exits 1 when there is one."""
import pathlib
import re
import sys

LAYERS = ["platform", "foundation", "database", "tools", "app", "mainwindow"]
# What each folder outside the layers may include, file by file where it is narrower.
STARTER_MAY_INCLUDE = {"platform/CommandChannel.h", "platform/TerminationSignal.h",
                       "foundation/api_paths.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed(folder: str, target: str) -> bool:
    top = target.split("/", 1)[0]
    if top not in LAYERS:
        return True  # the folder's own headers and generated ones such as BuildSettings.h
    if folder == "starter":
        return target in STARTER_MAY_INCLUDE
    return LAYERS.index(top) <= LAYERS.index(folder)


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    wrong = []
    checked = 0
    for folder in LAYERS + ["starter"]:
        for path in sorted((root / folder).glob("*.[ch]*")):
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                checked += 1
                if not allowed(folder, match.group(1)):
                    wrong.append(f"{path.relative_to(root)}:{number}: {folder} includes {match.group(1)}")
    for line in wrong:
        print(line)
    print(f"{checked} includes checked, {len(wrong)} pointing up")
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
