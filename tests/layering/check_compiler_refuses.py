#!/usr/bin/env python3
"""Shows that the compiler holds the layers: planted code is compiled with the compile line of a
real source file of the layer (read from compile_commands.json) and must be refused, each variant
on its own, while the same layer's reads of the same states compile. The window layers may read
the application's states but reach no accessor that could write them; the database layer reaches
no header of Qt Gui or Qt Widgets by any road. Usage: check_compiler_refuses.py <build folder>"""
import concurrent.futures
import json
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

WINDOW_PRELUDE = """#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_searches.h"
#include "app/mdlMain_startup.h"
#include "app/mdlTemplates.h"
#include "database/DatabaseState.h"
#include <algorithm>
#include <utility>
"""

# What the window layer may do: read every state.
WINDOW_READS = """
bool reads()
{
    const MainState &modes = mdlMain::StateView();
    const clsSlide &slide = modes.WindowSlide;
    const bool pinned = mdlMain::StartupView().SlideOutOn;
    const QString history = mdlMain::SearchesView().CalcHistory;
    const bool ignoring = mdlTemplates::StateView().IgnoreEditChange;
    const bool dirty = Database::StateView().EditDirty;
    const RecordsView &view = RecordsView::instance();
    const bool matched = view.SearchMatchIndex >= 0 && view.sort.SortMode == 0 && view.links().links().isEmpty();
    const auto reading = [&slide = mdlMain::StateView().WindowSlide] { return slide.Parked; };
    return modes.Mode == WindowMode::Main && pinned && history.isEmpty() && ignoring && dirty && reading() && matched
           && slide.WatchesPointer();
}
"""

# Planted writes from the window layer: (name, lines before the prelude, function body).
WINDOW_WRITES = [
    ("mutating method of a member", "", "mdlMain::StateView().WindowSlide.PutAway();"),
    ("the writable accessor", "", "mdlMain::State().WindowSlide.PutAway();"),
    ("writable reference to a member", "", "clsSlide &slide = mdlMain::StateView().WindowSlide; slide.Parked = true;"),
    ("helper taking the member by reference", "",
     "const auto put = [](clsSlide &slide) { slide.Parked = true; }; put(mdlMain::StateView().WindowSlide);"),
    ("lambda init-capture", "", "[&slide = mdlMain::StateView().WindowSlide] { slide.Parked = true; }();"),
    ("std::exchange", "", "(void)std::exchange(mdlMain::StateView().LockInfoShown, true);"),
    ("std::ranges::fill", "", "std::ranges::fill(mdlMain::SearchesView().CalcHistory, QChar(u'x'));"),
    ("std::swap", "", "WindowMode mode = WindowMode::Main; std::swap(mdlMain::StateView().Mode, mode);"),
    ("line break before the member", "", "mdlMain::StateView()\n        .Mode = WindowMode::Main;"),
    ("writable pointer", "", "MainState *modes = &mdlMain::StateView(); modes->Mode = WindowMode::Lock;"),
    ("increment", "", "++mdlMain::StartupView().SlideOutOn;"),
    ("start-up value", "", "mdlMain::StartupView().SlideOutOn = false;"),
    ("container member", "", "mdlMain::SearchesView().SearchHistory.clear();"),
    ("templates state", "", "mdlTemplates::StateView().IgnoreEditChange = true;"),
    ("database state", "", "Database::StateView().EditDirty = true;"),
    ("database state's writable accessor", "", "Database::State().EditDirty = true;"),
    ("installing a state", "", "static MainState mine; (void)mdlMain::SetState(&mine);"),
    ("records view's member", "", "RecordsView::instance().SearchMatchIndex = -1;"),
    ("records view's procedure", "", "RecordsView::instance().ShowRecords(mdlMain::ViewList::fileInfo());"),
    ("records view by reference", "", "RecordsView &view = RecordsView::instance(); view.SelRecords.clear();"),
    ("records view's sort state", "", "auto &sort = RecordsView::instance().sort; sort.SortMode = mdlMain::ListMode::Deleted;"),
    ("records view's writable accessor", "", "mdlMain::RecordsViewState().SearchMatchIndex = -1;"),
    ("the writable accessors' header", '#include "app/internal/StateAccess.h"\n', "mdlMain::State().Mode = WindowMode::Main;"),
    ("the header through a macro", '#define WRITABLE "app/internal/StateAccess.h"\n#include WRITABLE\n',
     "mdlMain::State().Mode = WindowMode::Main;"),
    ("the database's writable header", '#include "database/internal/DatabaseStateAccess.h"\n',
     "Database::State().EditDirty = true;"),
]

TOOLS_PRELUDE = '#include "database/DatabaseState.h"\n'
TOOLS_READS = "\nint reads()\n{\n    return Database::StateView().QuickPin;\n}\n"
TOOLS_WRITES = [
    ("database state", "", "Database::StateView().QuickPin = 0;"),
    ("the database's writable header", '#include "database/internal/DatabaseStateAccess.h"\n',
     "Database::State().QuickPin = 0;"),
    ("an upward include", '#include "app/mdlMain.h"\n', "(void)mdlMain::StateView();"),
]

DATABASE_PRELUDE = '#include "database/DatabaseState.h"\n#include <QString>\n#include <QtCore/QList>\n'
DATABASE_READS = "\nbool reads()\n{\n    return QList<QString>{QString()}.size() == 1;\n}\n"
DATABASE_WRITES = [
    ("a Qt Gui header by module", "#include <QtGui/QColor>\n", "QColor colour;"),
    ("a Qt Gui header by bare name", "#include <QColor>\n", "QColor colour;"),
    ("a Qt Widgets header", "#include <QtWidgets/QWidget>\n", "QWidget *widget = nullptr; (void)widget;"),
    ("a header through a macro", "#define GUI <QtGui/QColor>\n#include GUI\n", "QColor colour;"),
    ("a lower layer's header that names widgets", '#include "foundation/RichText.h"\n', "RichText *text = nullptr; (void)text;"),
    ("an upward include", '#include "tools/clsSlide.h"\n', "clsSlide slide;"),
]

# The layer's source file whose compile line the probes borrow.
LAYERS = [
    ("mainwindow", "mainwindow/frmMain_slide.cpp", WINDOW_PRELUDE, WINDOW_READS, WINDOW_WRITES),
    ("tools", "tools/frmPin.cpp", TOOLS_PRELUDE, TOOLS_READS, TOOLS_WRITES),
    ("database", "database/Database_events.cpp", DATABASE_PRELUDE, DATABASE_READS, DATABASE_WRITES),
]


def compile_line(commands: list, source: str) -> list:
    """The arguments that compile source, made to check the syntax of another file only."""
    entry = next(e for e in commands if e["file"].endswith("/" + source))
    args = entry.get("arguments") or shlex.split(entry["command"])
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c"):
            skip = True
            continue
        kept.append(arg)
    return kept + ["-fsyntax-only"], entry["directory"]


def compiles(line, text: str, planted: set, folder: pathlib.Path, name: str):
    """Whether text compiles, and when not, the first error, provided the compiler places the
    failure at a planted line (the error itself, a template instantiated from there, or a header
    included from there)."""
    path = folder / (name + ".cpp")
    path.write_text(text, encoding="utf-8")
    arguments, directory = line
    run = subprocess.run(arguments + [str(path)], cwd=directory, capture_output=True, text=True)
    places = {int(number) for number in re.findall(re.escape(str(path)) + r":(\d+)", run.stderr)}
    errors = [l.split("error: ", 1)[1] for l in run.stderr.splitlines() if "error: " in l]
    return run.returncode == 0, errors[:1] if places & planted else []


def main() -> int:
    build = pathlib.Path(sys.argv[1]).resolve()
    commands = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    failures = []
    jobs = []
    with tempfile.TemporaryDirectory(dir=build) as temp, concurrent.futures.ThreadPoolExecutor(3) as pool:
        folder = pathlib.Path(temp)
        for layer, source, prelude, reads, writes in LAYERS:
            line = compile_line(commands, source)
            jobs.append((layer, "reads", True, pool.submit(compiles, line, prelude + reads, set(), folder, layer + "_reads")))
            for number, (name, before, body) in enumerate(writes):
                head = before + prelude + "\nvoid planted()\n{\n"
                text = head + "    " + body + "\n}\n"
                # The lines planted: those before the prelude and the function's body.
                planted = set(range(1, before.count("\n") + 1)) | set(
                    range(head.count("\n") + 1, text.count("\n") + 1))
                jobs.append((layer, name, False,
                             pool.submit(compiles, line, text, planted, folder, f"{layer}_{number}")))
        for layer, name, wanted, job in jobs:
            ok, errors = job.result()
            if ok != wanted:
                failures.append(f"{layer}: {name}: {'refused' if not ok else 'compiled'}")
            elif not wanted and not errors:
                failures.append(f"{layer}: {name}: refused, but not for the planted code")
            else:
                print(f"{layer}: {name}: {'compiles' if ok else 'refused: ' + errors[0]}")
    for line in failures:
        print("WRONG", line)
    print(f"{len(jobs)} probes compiled, {len(failures)} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
