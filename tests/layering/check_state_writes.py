#!/usr/bin/env python3
"""Checks what the compiler cannot see of the rule that the window side (mainwindow/ and tools/)
never writes application state by hand. The compiler holds most of it: those layers reach the
database state, the window modes, the start-up values, the searches and the templates state only
through const accessors (layering.CompilerHoldsTheLayers). What is left: a const accessor's result
cast back to writable with const_cast, and the records view, which the window holds by reference
to call its procedures, so that a member of it assigned, compound-assigned, incremented,
decremented or changed by a mutating call there would compile; whether reached through its
accessor, the application context's field, or a reference or pointer bound to either or to one of
its members. First checks itself on planted samples, then prints each write found and exits 1
when there is one."""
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
    State("records view", "app/RecordsView.h", "class RecordsView {", "RecordsView",
          r"(?:RecordsView::instance\(\)|(?:\w+(?:\.|->))?recordsView)", False),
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
    planted, clean = CONST_CAST_SAMPLES
    if [number for number, _ in casts(planted)] != list(range(2, planted.count("\n") + 1)):
        failures.append(f"const_cast: planted casts not all found: {casts(planted)}")
    if casts(clean):
        failures.append("const_cast: a cast of the window's own taken for one of a state")
    return failures


# Members the checker must read from each header, or it does not work.
KNOWN_MEMBERS = {
    "records view": {"SearchMatchIndex", "SettingSelection", "SelRecords", "sort"},
}

# A const accessor's state, or one of the states' types, cast back to writable.
CONST_CAST = re.compile(r"\bconst_cast\s*<[^;]*?(?:\b(?:MainState|StartupState|SearchState|TemplatesState|DatabaseState"
                        r"|RecordsView|clsSlide)\b|\b(?:StateView|StartupView|SearchesView)\s*\()")
CONST_CAST_SAMPLES = ("""
MainState &modes = const_cast<MainState &>(mdlMain::StateView());
auto &slide = const_cast<clsSlide &>(mdlMain::StateView().WindowSlide);
const_cast<bool &>(mdlMain::StartupView().SlideOutOn) = false;
const_cast<DatabaseState *>(&Database::StateView())->EditDirty = true;
""", """
return const_cast<frmMain *>(this);
""")


def casts(text: str) -> list:
    """(line number, line) of each const_cast back to a writable state."""
    return [(number, line.strip()) for number, line in enumerate(map(strip_comments, text.splitlines()), 1)
            if CONST_CAST.search(line)]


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
            wrong += [f"{name}:{number}: const_cast of a state: {line}" for number, line in casts(text)]
    for line in wrong:
        print(line)
    print(f"{checked} files checked, {len(wrong)} writes to application state")
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
