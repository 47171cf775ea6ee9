#!/usr/bin/env python3
"""Checks that the window side (mainwindow/ and tools/) never writes to the database state: no
member of DatabaseState is assigned, compound-assigned, incremented, decremented or changed by a
mutating call there, whether the state is reached as Database::State(), as the application
context's `database`, or through a reference bound to either, and no reference that could write is
bound to it. Application control makes those changes. First checks itself on planted samples, then
prints each write found and exits 1 when there is one."""
import pathlib
import re
import sys

FOLDERS = ["mainwindow", "tools"]
# How the state is reached: the model's accessor and the application context's field.
REACH = r"(?:Database::State\(\)|(?:\w+(?:\.|->))?database)"
# A reference bound to the state: `DatabaseState &db = ...`, `auto &db = Database::State()`.
BINDING = re.compile(r"(?<!const )\b(?:DatabaseState|auto)\s*&\s*(\w+)\s*(?:=\s*" + REACH + r"|[,)])")
DECLARATION = re.compile(r"^\s{4}(?!//)[\w:<>, ]+?[\s&*]+(\w+)(?:\s*=[^;]*)?;")
ASSIGNMENT = r"(?:\s*(?:[-+*/%|&^]|<<|>>)?=(?!=)|\s*(?:\+\+|--))"
# Calls that change a member: of Qt's containers and strings, of the undo stacks and of the lists.
MUTATOR = (r"\.(?:clear|append|prepend|insert|remove\w*|take\w*|replace|fill|resize|squeeze|swap|reset|push_back"
           r"|emplace\w*|AddUndo|Back|Redo|UndoCurrent|setApplier|MoveKeyToTop|MoveRecordToNewIndex"
           r"|ResetDatabaseState)\s*\(")
# A mutating call of the state itself.
STATE_MUTATOR = r"\.(?:ResetDatabaseState)\s*\("


def state_members(root: pathlib.Path) -> set:
    """The data members declared in the body of class DatabaseState."""
    text = (root / "database" / "DatabaseState.h").read_text(encoding="utf-8")
    body = text[text.index("class DatabaseState {"):]
    body = body[:body.index("\n};")]
    members = set()
    for line in body.splitlines():
        match = DECLARATION.match(line)
        if match and "(" not in line:
            members.add(match.group(1))
    return members


def strip_comments(line: str) -> str:
    return line.split("//", 1)[0]


def writes(text: str, members: set) -> list:
    """(line number, line) of each assignment to a member of the state in a source text."""
    lines = [strip_comments(line) for line in text.splitlines()]
    names = {match.group(1) for line in lines for match in BINDING.finditer(line)}
    reach = REACH if not names else r"(?:" + REACH + r"|\b(?:" + "|".join(sorted(names)) + r"))"
    member = r"(?:" + "|".join(sorted(members)) + r")\b(?:\.\w+|\[[^\]]*\])*"
    pattern = re.compile(r"(?:\+\+|--)\s*" + reach + r"\s*(?:\.|->)" + member
                         + r"|" + reach + r"\s*(?:\.|->)" + member + r"(?:" + ASSIGNMENT + r"|" + MUTATOR + r")"
                         + r"|" + reach + STATE_MUTATOR)
    return [(number, line.strip()) for number, line in enumerate(lines, 1)
            if pattern.search(line) or BINDING.search(line)]


PLANTED = """
void a() { Database::State().EditDirty = true; }
void b() { DatabaseState &db = Database::State(); db.QuickPin = 0; }
void c(AppContext &ctx) { ctx.database.MasterPassword += QString(); }
void d() { auto &st = Database::State(); ++st.CurrentRecord; }
void e() { DatabaseState &db = Database::State(); }
void f() { Database::State().QuickPinPassword.clear(); }
void g() { Database::State().EditUndo.Back(); }
void h() { Database::State().list.MoveKeyToTop(RecordIndex(1)); }
void i() { Database::State().ResetDatabaseState(); }
"""
CLEAN = """
bool f() { return Database::State().EditDirty == true; }
int g() { const DatabaseState &db = Database::State(); const int pin = db.QuickPin; return pin; }
void h() { int QuickPin = 0; QuickPin = 1; state.CurrentRecord = 2; list.clear(); }
void i() { Database::State().EditDirty; } // Database::State().EditDirty = true in a comment
QString j() { return Database::State().list.GetRecordText(RecordIndex(0)); }
bool k() { return Database::State().EditUndo.flgSkipUndo(); }
"""


def self_test(members: set) -> list:
    failures = []
    found = writes(PLANTED, members)
    if [number for number, _ in found] != list(range(2, 11)):
        failures.append(f"planted assignments not all found: {found}")
    if writes(CLEAN, members):
        failures.append(f"reads taken for assignments: {writes(CLEAN, members)}")
    return failures


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    members = state_members(root)
    failures = self_test(members)
    for line in failures:
        print("self-test:", line)
    if failures or not {"EditDirty", "QuickPin", "MasterPassword", "header"} <= members:
        print(f"the checker does not work (members read: {sorted(members)})")
        return 1
    wrong = []
    checked = 0
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*.[ch]*")):
            checked += 1
            for number, line in writes(path.read_text(encoding="utf-8"), members):
                wrong.append(f"{path.relative_to(root)}:{number}: {line}")
    for line in wrong:
        print(line)
    print(f"{checked} files checked, {len(wrong)} writes to the database state")
    return 1 if wrong or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
