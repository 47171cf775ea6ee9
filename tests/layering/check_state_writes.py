#!/usr/bin/env python3
"""Checks what the compiler cannot see of the rule that the window side (mainwindow/ and tools/)
never writes application state by hand. The compiler holds the rule itself: those layers reach
the database state, the window modes, the start-up values, the searches, the templates state and
the records view only through const accessors, and change them by calling procedures of
application control (layering.CompilerHoldsTheLayers). What it cannot refuse is a const_cast
that makes a state, or what a const accessor returns, writable again. First checks itself on
planted samples, then prints each cast found and exits 1 when there is one."""
import pathlib
import re
import sys

FOLDERS = ["mainwindow", "tools"]
# A state's type, or the result of one of the const accessors, cast back to writable.
CONST_CAST = re.compile(
    r"\bconst_cast\s*<[^;]*?(?:\b(?:MainState|StartupState|SearchState|TemplatesState|DatabaseState|RecordsView"
    r"|IconState|BackupState|TimerState|SortState|clsSlide)\b"
    r"|\b(?:StateView|StartupView|SearchesView|instance)\s*\(\))")

# Planted casts, one a line from line 2 on, and casts that are no such thing.
PLANTED = """
MainState &modes = const_cast<MainState &>(mdlMain::StateView());
auto &slide = const_cast<clsSlide &>(mdlMain::StateView().WindowSlide);
const_cast<bool &>(mdlMain::StartupView().SlideOutOn) = false;
const_cast<DatabaseState *>(&Database::StateView())->EditDirty = true;
const_cast<RecordsView &>(RecordsView::instance()).SearchMatchIndex = -1;
auto &sort = const_cast<mdlMain::SortState &>(RecordsView::instance().sort);
const_cast<int &>(RecordsView::instance().SelRecordCount) = 0;
"""
CLEAN = """
return const_cast<frmMain *>(this);
const RecordsView &view = RecordsView::instance(); // const_cast<RecordsView &>(view)
"""


def strip_comments(line: str) -> str:
    return line.split("//", 1)[0]


def casts(text: str) -> list:
    """(line number, line) of each const_cast back to a writable state."""
    return [(number, line.strip()) for number, line in enumerate(map(strip_comments, text.splitlines()), 1)
            if CONST_CAST.search(line)]


def self_test() -> list:
    failures = []
    if [number for number, _ in casts(PLANTED)] != list(range(2, PLANTED.count("\n") + 1)):
        failures.append(f"planted casts not all found: {casts(PLANTED)}")
    if casts(CLEAN):
        failures.append(f"other casts taken for a state's: {casts(CLEAN)}")
    return failures


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    failures = self_test()
    for line in failures:
        print("self-test:", line)
    if failures:
        print("the checker does not work")
        return 1
    wrong = []
    checked = 0
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*.[ch]*")):
            checked += 1
            name = path.relative_to(root).as_posix()
            wrong += [f"{name}:{number}: const_cast of a state: {line}"
                      for number, line in casts(path.read_text(encoding="utf-8"))]
    for line in wrong:
        print(line)
    print(f"{checked} files checked, {len(wrong)} casts of application state")
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
