#!/usr/bin/env python3
"""Checks that the window side (mainwindow/ and tools/) never writes application state by hand: no
member of the database state, the records view, the templates state, the window modes, the start-up
values or the searches is assigned, compound-assigned, incremented, decremented or changed by a
mutating call there, whether the state is reached through its accessor, as the application
context's field, or through a reference or pointer bound to either or to one of its members. No
reference or pointer that could write may be bound to the database state or its members at all;
the records view is handed to the window by reference, whose calls are application control's
procedures. Application control makes those changes. First checks itself on planted samples, then
prints each write found and exits 1 when there is one."""
import pathlib
import re
import sys
from dataclasses import dataclass

FOLDERS = ["mainwindow", "tools"]
DECLARATION = re.compile(r"^\s{4}(?!//)[\w:<>, ]+?[\s&*]+(\w+)(?:\s*=[^;]*)?;")
# A reference or pointer of any type that could write, bound by `=`: `clsSlide &s =`, `auto *p = &`.
WRITABLE = r"(?<!const )(?<![\w:<>])[\w:<>]+\s*[&*]\s*(\w+)\s*=\s*&?\s*"
ASSIGNMENT = r"(?:\s*(?:[-+*/%|&^]|<<|>>)?=(?!=)|\s*(?:\+\+|--))"
# Calls that change a member: of Qt's containers and strings, of the undo stacks, of the lists and
# of the version read from the maker's site.
MUTATOR = (r"(?:\.|->)(?:clear|add\w*|append|prepend|insert|remove\w*|take\w*|replace|fill|resize|reserve"
           r"|squeeze|swap|reset|push_back"
           r"|emplace\w*|AddUndo|Back|Redo|UndoCurrent|setApplier|MoveKeyToTop|MoveRecordToNewIndex"
           r"|ResetDatabaseState|Read)\s*\(")


@dataclass(frozen=True)
class State:
    name: str
    header: str
    opening: str
    # The type a reference to the state names.
    type: str
    # How the state is reached: its accessor and the application context's field.
    reach: str
    # Whether binding a reference that could write is a write in itself.
    binding_writes: bool
    # Mutating calls of the state itself.
    state_mutator: str = ""

    def binding(self) -> re.Pattern:
        """A reference or pointer bound to the state: `DatabaseState &db = ...`,
        `auto *db = &Database::State()`, a parameter, or (where binding is allowed) a member."""
        ends = r"[,)]" if self.binding_writes else r"[,);]"
        return re.compile(r"(?<!const )\b(?:" + self.type + r"|auto)\s*[&*]\s*(\w+)\s*(?:=\s*&?\s*" + self.reach
                          + r"|" + ends + r")")


STATES = [
    State("database state", "database/DatabaseState.h", "class DatabaseState {", "DatabaseState",
          r"(?:Database::State\(\)|(?:\w+(?:\.|->))?database)", True, r"\.(?:ResetDatabaseState)\s*\("),
    State("records view", "app/RecordsView.h", "class RecordsView {", "RecordsView",
          r"(?:RecordsView::instance\(\)|(?:\w+(?:\.|->))?recordsView)", False),
    State("templates state", "app/mdlTemplates.h", "struct TemplatesState {", r"(?:mdlTemplates::)?TemplatesState",
          r"(?:mdlTemplates::State\(\)|(?:\w+(?:\.|->))?templates)", False),
    State("window modes", "app/mdlMain.h", "struct MainState {", r"(?:mdlMain::)?MainState",
          r"(?:mdlMain::State\(\)|(?:\w+(?:\.|->))?main)", False),
    State("start-up values", "app/mdlMain_startup.h", "struct StartupState {", "StartupState",
          r"(?:(?:mdlMain::)?\bStartup\(\)|(?:\w+(?:\.|->))?startup)", False),
    State("searches", "app/mdlMain_searches.h", "struct SearchState {", r"(?:mdlMain::)?SearchState",
          r"(?:(?:mdlMain::)?\bSearches\(\)|(?:\w+(?:\.|->))?searches)", False),
]


def state_members(root: pathlib.Path, state: State) -> set:
    """The data members declared in the body of the state's class."""
    text = (root / state.header).read_text(encoding="utf-8")
    body = text[text.index(state.opening):]
    body = body[:body.index("\n};")]
    members = set()
    for line in body.splitlines():
        match = DECLARATION.match(line)
        # A data member, not a method: no parenthesis before its initialiser.
        if match and "(" not in line.split("=", 1)[0] and "operator" not in line:
            members.add(match.group(1))
    return members


def strip_comments(line: str) -> str:
    return line.split("//", 1)[0]


def writes(text: str, state: State, members: set) -> list:
    """(line number, line) of each write to a member of the state in a source text."""
    lines = [strip_comments(line) for line in text.splitlines()]
    binding = state.binding()
    names = {match.group(1) for line in lines for match in binding.finditer(line)}
    reach = state.reach if not names else r"(?:" + state.reach + r"|\b(?:" + "|".join(sorted(names)) + r"))"
    member = r"(?:" + "|".join(sorted(members)) + r")\b(?:\.\w+|\[[^\]]*\])*"
    write = r"(?:" + ASSIGNMENT + r"|" + MUTATOR + r")"
    pattern = r"(?:\+\+|--)\s*" + reach + r"\s*(?:\.|->)" + member + r"|" + reach + r"\s*(?:\.|->)" + member + write
    # A reference or pointer of any type bound to a member: `clsSlide &s = mdlMain::State().WindowSlide`.
    member_binding = re.compile(WRITABLE + reach + r"\s*(?:\.|->)\s*" + member + r"\s*;")
    aliases = {match.group(1) for line in lines for match in member_binding.finditer(line)}
    if aliases:
        # Through it, a write to the member itself or to any part of it.
        alias = r"\*?\s*\b(?:" + "|".join(sorted(aliases)) + r")\b(?:\s*(?:\.|->)\s*\w+|\[[^\]]*\])*"
        pattern += r"|(?:\+\+|--)\s*" + alias + r"|" + alias + write
    if state.state_mutator:
        pattern += r"|" + reach + state.state_mutator
    found = re.compile(pattern)
    # The binding itself is no write through it.
    return [(number, line.strip()) for number, line in enumerate(lines, 1)
            if found.search(member_binding.sub(";", line))
            or (state.binding_writes and (binding.search(line) or member_binding.search(line)))]


# Per state: planted writes, one a line from line 2 on, and reads that are no writes.
SAMPLES = {
    "database state": ("""
void a() { Database::State().EditDirty = true; }
void b() { DatabaseState &db = Database::State(); db.QuickPin = 0; }
void c(AppContext &ctx) { ctx.database.MasterPassword += QString(); }
void d() { auto &st = Database::State(); ++st.CurrentRecord; }
void e() { DatabaseState &db = Database::State(); }
void f() { Database::State().QuickPinPassword.clear(); }
void g() { Database::State().EditUndo.Back(); }
void h() { Database::State().list.MoveKeyToTop(RecordIndex(1)); }
void i() { Database::State().ResetDatabaseState(); }
void j() { DatabaseState *db = &Database::State(); }
void k() { auto &list = Database::State().list; }
void l(AppContext &ctx) { RecordList *records = &ctx.database.list; }
""", """
bool f() { return Database::State().EditDirty == true; }
int g() { const DatabaseState &db = Database::State(); const int pin = db.QuickPin; return pin; }
void h() { int QuickPin = 0; QuickPin = 1; state.CurrentRecord = 2; list.clear(); }
void i() { Database::State().EditDirty; } // Database::State().EditDirty = true in a comment
QString j() { return Database::State().list.GetRecordText(RecordIndex(0)); }
bool k() { return Database::State().EditUndo.flgSkipUndo(); }
"""),
    "records view": ("""
void a() { RecordsView::instance().SearchMatchIndex = -1; }
void b() { RecordsView &view = RecordsView::instance(); view.SettingSelection = true; }
void c(AppContext &ctx) { ctx.recordsView.SelRecords.clear(); }
void d(RecordsView &shown) { ++shown.SelRecordCount; }
void e() { m_view.sort.SortMode = 2; } RecordsView &m_view;
void f() { auto &view = RecordsView::instance(); view.LastSearchText += QString(); }
void g() { RecordsView *view = &RecordsView::instance(); view->SearchMatchIndex = 0; }
void h() { auto &sort = RecordsView::instance().sort; sort.SortMode = ListMode::Deleted; }
""", """
int a() { return RecordsView::instance().SearchMatchIndex + 1; }
void b(RecordsView &view) { view.ShowRecords(list); view.UpdateSelection(); }
void c() { const RecordsView &view = RecordsView::instance(); int SearchMatchIndex = view.SearchMatchIndex; }
void d() { SearchMatchIndex = 0; other.SettingSelection = true; }
void e() { const mdlMain::SortState &sort = RecordsView::instance().sort; ListMode m = sort.SortMode; m = ListMode::Deleted; }
void f() { const RecordsView *view = &RecordsView::instance(); int i = view->SearchMatchIndex; }
"""),
    "templates state": ("""
void a() { mdlTemplates::State().IgnoreEditChange = true; }
void b(AppContext &ctx) { ctx.templates.Templates.append(clsTemplate()); }
void c() { mdlTemplates::TemplatesState &t = mdlTemplates::State(); t.GenerateLength++; }
""", """
bool a() { return mdlTemplates::State().IgnoreEditChange; }
void b() { const mdlTemplates::TemplatesState &t = mdlTemplates::State(); int n = t.GenerateLength; }
void c() { QList<int> templates; templates.clear(); }
"""),
    "window modes": ("""
void a() { mdlMain::State().Mode = WindowMode::Main; }
void b(AppContext &ctx) { ctx.main.LockInfoShown = true; }
void c() { MainState &modes = mdlMain::State(); modes.HiddenStart = false; }
void d() { clsSlide &s = mdlMain::State().WindowSlide; s.Parked = true; }
void e() { MainState *modes = &mdlMain::State(); modes->Mode = WindowMode::Lock; }
void f(AppContext &ctx) { auto *slide = &ctx.main.WindowSlide; slide->CloseAfterHide = false; }
void g() { WindowMode &mode = mdlMain::State().Mode; mode = WindowMode::Main; }
void h() { auto *modes = &mdlMain::State(); ++modes->LockInfoShown; }
""", """
bool a() { return mdlMain::State().Mode == WindowMode::Edit; }
void b() { const MainState &modes = mdlMain::State(); WindowMode Mode = modes.Mode; Mode = WindowMode::Main; }
void c() { const clsSlide &s = mdlMain::State().WindowSlide; bool parked = s.Parked; parked = false; }
void d() { const MainState *modes = &mdlMain::State(); bool locked = modes->Mode == WindowMode::Lock; }
"""),
    "start-up values": ("""
void a() { mdlMain::Startup().SlideOutOn = false; }
void b() { StartupState &startup = mdlMain::Startup(); startup.SlideOutOn = !startup.SlideOutOn; }
void c(AppContext &ctx) { ctx.startup.KeptPassword.clear(); }
void d() { clsVersion &version = mdlMain::Startup().LastVersion; version.Major = 2; }
void e() { StartupState *start = &mdlMain::Startup(); start->AutoSaveOn = true; }
void f() { clsVersion &version = mdlMain::Startup().LastVersion; if (!version.Read(text)) return; }
""", """
bool a() { return mdlMain::Startup().SlideOutOn; }
void b() { const StartupState &startup = mdlMain::Startup(); QString url = startup.VersionFileUrl; url = QString(); }
void c() { const clsVersion &version = mdlMain::Startup().LastVersion; About->Form_Load(version); }
"""),
    "searches": ("""
void a() { mdlMain::Searches().CalcHistory = QString(); }
void b() { mdlMain::SearchState &s = mdlMain::Searches(); s.SearchHistory.clear(); }
void c(AppContext &ctx) { ctx.searches.SearchHistory.addFirst(key, text); }
void d() { auto &history = mdlMain::Searches().SearchHistory; history.remove(key); }
void e() { mdlMain::SearchState *s = &mdlMain::Searches(); s->CalcHistory += text; }
""", """
QStringList a() { return mdlMain::Searches().SearchHistory.items(); }
void b() { const auto &history = mdlMain::Searches().CalcHistory; QString shown = history; shown.clear(); }
"""),
}


def self_test(root: pathlib.Path) -> list:
    failures = []
    for state in STATES:
        members = state_members(root, state)
        planted, clean = SAMPLES[state.name]
        found = writes(planted, state, members)
        if [number for number, _ in found] != list(range(2, planted.count("\n") + 1)):
            failures.append(f"{state.name}: planted writes not all found: {found}")
        if writes(clean, state, members):
            failures.append(f"{state.name}: reads taken for writes: {writes(clean, state, members)}")
    return failures


# Members the checker must read from each header, or it does not work.
KNOWN_MEMBERS = {
    "database state": {"EditDirty", "QuickPin", "MasterPassword", "header"},
    "records view": {"SearchMatchIndex", "SettingSelection", "SelRecords", "sort"},
    "templates state": {"Templates", "IgnoreEditChange", "GenerateLength"},
    "window modes": {"Mode", "LockInfoShown", "HiddenStart", "WindowSlide"},
    "start-up values": {"SlideOutOn", "LastVersion", "KeptPassword", "VersionFileUrl"},
    "searches": {"SearchHistory", "CalcHistory"},
}


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    failures = self_test(root)
    for state in STATES:
        members = state_members(root, state)
        if not KNOWN_MEMBERS[state.name] <= members:
            failures.append(f"{state.name}: members read: {sorted(members)}")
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
            text = path.read_text(encoding="utf-8")
            name = path.relative_to(root).as_posix()
            for state in STATES:
                wrong += [f"{name}:{number}: {state.name}: {line}"
                          for number, line in writes(text, state, state_members(root, state))]
    for line in wrong:
        print(line)
    print(f"{checked} files checked, {len(wrong)} writes to application state")
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
