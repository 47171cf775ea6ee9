#!/usr/bin/env python3
"""Checks what the compiler cannot see: that the main window (mainwindow/) leaves the program's
decisions to application control. It reaches the settings only through mdlINI::SettingOn (no
setting written, no value read by a rule of its own, no store bound, however spelled), runs no
update check of its own (no download, no version file, no rule of its own on "CheckUpdates"), does
not switch the pin's "SlideOut", neither locks nor restarts from the window slide's tick, and picks
no skin. The window calls the procedures of app/ that decide these and shows what they return.
(Writes to the application's states do not compile there: layering.CompilerHoldsTheLayers.) First
checks itself on planted samples, then prints each place found and exits 1 when there is one."""
import pathlib
import re
import sys
from dataclasses import dataclass

FOLDER = "mainwindow"


@dataclass(frozen=True)
class Rule:
    what: str
    pattern: re.Pattern
    # Only files whose name starts with this are looked at; empty: every file.
    files: str = ""


RULES = [
    # Named at all, the store could be written or read by the window's own rule; only the save of
    # what application control changed may be started from the window.
    Rule("reaches the settings other than through SettingOn",
         re.compile(r"(?:(?<![:\w.>])|(?<=mdlINI::))(?:Settings|GetOption|SetOption|AddSetting|SettingsStore)\b"
                    r"|(?<![.>\w])(?:mdlINI::)?Store\b(?!\s*\(\s*\)\s*\.\s*startDeferredWrite\s*\()"
                    r"|\busing\s+(?:namespace\s+)?mdlINI\b")),
    Rule("decides the update check",
         re.compile(r"\bclsDownload\b|\bLastVersion\s*(?:\.\s*Read\s*\(|=(?!=))|\bSetting::CheckUpdates\b")),
    Rule("decides the pin", re.compile(r"\bSlideOutOn\s*=(?!=)|\bSetting::SlideOut\b")),
    Rule("decides the slide's restart", re.compile(r"\bCloseAfterHide\b|\brestartLocked\b")),
    Rule("locks from the slide's tick", re.compile(r"\bLockDatabase\s*\("), "frmMain_slide"),
    Rule("decides the skin", re.compile(r"\bNextSkinFile\s*\(|\bSetting::Skin(?:File)?\b")),
]

# Per rule: planted lines that break it, one a line from line 2 on, and lines that do not.
SAMPLES = {
    "reaches the settings other than through SettingOn": ("""
mdlINI::SetOption(Setting::ShowTags, Index);
mdlINI::Settings().set(QStringLiteral("SlideOut"), 1);
mdlINI::AddSetting(Setting::Skin, 1);
mdlINI::Store().save();
auto &settings = mdlINI::Settings();
const QVariant stored = mdlINI::GetOption(Setting::AutoSave, 1);
if (mdlINI::Settings().value(Setting::AutoSave).toString() == QLatin1String("True")) return;
if (mdlINI::Settings().value(Setting::DoubleClickEdits).toInt() != 0) return false;
const double level = mdlINI::Settings()
SettingsStore &store = mdlINI::Store();
using namespace mdlINI;
const auto store = &mdlINI::Store;
""", """
const bool on = mdlINI::SettingOn(Setting::AutoSave); // mdlINI::SetOption(Setting::AutoSave, 1);
mdlINI::Store().startDeferredWrite();
clipboard->Store(); copy.Store();
void MainForms::ShowSettings() { mdlMain::ApplySettings(); entry(MenuEntry::Settings, QStringLiteral("Settings")); }
if (!mdlMain::DoubleClickEdits()) return false;
"""),
    "decides the update check": ("""
auto *client = new clsDownload(this);
mdlMain::Startup().LastVersion.Read(text);
const QVariant setting = mdlINI::Settings().text(Setting::CheckUpdates);
version.LastVersion = clsVersion();
""", """
About->Form_Load(mdlMain::Startup().LastVersion);
mdlMain::CheckUpdates();
"""),
    "decides the pin": ("""
startup.SlideOutOn = !startup.SlideOutOn;
const bool on = mdlINI::SettingOn(Setting::SlideOut);
""", """
sampled.slideOutOn = mdlMain::Startup().SlideOutOn;
const bool slideOut = mdlMain::SwitchSlideOut(); if (startup.SlideOutOn == slideOut) {}
"""),
    "decides the slide's restart": ("""
slide.CloseAfterHide = false;
if (const auto &restart = mdlMain::Lifecycle().restartLocked) restart();
""", """
mdlMain::FollowSlide(actions);
"""),
    "locks from the slide's tick": ("""
if (parked) mdlMain::LockDatabase(false, true);
""", """
mdlMain::FollowSlide(actions);
"""),
    "decides the skin": ("""
const QString file = NextSkinFile(current, folder, count);
if (!mdlINI::SettingOn(Setting::Skin)) return;
api::OpenRegularFile(file, mdlINI::Settings().value(Setting::SkinFile).toString());
""", """
mdlMain::NextSkin();
const QString picturePath = mdlMain::SkinPicture();
"""),
}

# A file that follows every rule: the window calls application control and shows what it returns.
CLEAN_FILE = """
void frmFix::Form_Click()
{
    const bool slideOut = mdlMain::SwitchSlideOut(); // flips "SlideOut" and writes it
    Init();
}
"""


def code_lines(text: str) -> list:
    """The lines of a source text without their comments (// to the line's end, /* ... */) and
    with their string literals emptied."""
    text = re.sub(r"/\*.*?\*/", lambda match: "\n" * match.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'"(?:[^"\\\n]|\\.)*"', '""', text)
    return [line.split("//", 1)[0] for line in text.splitlines()]


def findings(name: str, text: str) -> list:
    """(line number, what, line) of each place in a file of mainwindow/ that breaks a rule."""
    found = []
    for number, line in enumerate(code_lines(text), 1):
        for rule in RULES:
            if (not rule.files or name.startswith(rule.files)) and rule.pattern.search(line):
                found.append((number, rule.what, line.strip()))
    return found


def self_test() -> list:
    failures = []
    for rule in RULES:
        planted, clean = SAMPLES[rule.what]
        name = rule.files + ".cpp" if rule.files else "frmMain.cpp"
        hits = [number for number, what, _ in findings(name, planted) if what == rule.what]
        if hits != list(range(2, planted.count("\n") + 1)):
            failures.append(f"{rule.what}: planted lines found {hits}")
        if any(what == rule.what for _, what, _ in findings(name, clean)):
            failures.append(f"{rule.what}: a clean line taken for a fault")
        if rule.files and findings("frmMain_menus.cpp", planted):
            failures.append(f"{rule.what}: applied to a file it does not concern")
    if findings("frmFix.cpp", CLEAN_FILE):
        failures.append("a clean file taken for a fault")
    return failures


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    failures = self_test()
    for failure in failures:
        print("self-test: " + failure)
    if failures:
        return 1
    found = 0
    for path in sorted((root / FOLDER).glob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for number, what, line in findings(path.name, path.read_text(encoding="utf-8")):
            print(f"{path.relative_to(root)}:{number}: {what}: {line}")
            found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
