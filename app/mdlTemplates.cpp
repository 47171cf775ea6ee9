/*
 * Turns the text of templates.txt into clsTemplate entries held in a context-slot state, and
 * writes them into the registered record editor. ParseTemplates cuts the file at "[" and ReadPiece
 * fills one entry per piece. The lookups (by body, name, caption, hot key) and RingPosition all
 * read State().Templates in file order. ExpandValue resolves placeholders, and
 * ComputeParamInsertion picks the text and caret that InsertParam writes. InsertTemplate and
 * InsertParam open edit mode first when needed, then write through Editor(), doing nothing when no
 * editor is registered.
 */
#include "app/mdlTemplates.h"

#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_edit.h"
#include "database/RecordText.h"
#include "foundation/ContextSlot.h"
#include "foundation/Crypto.h"
#include "foundation/RichText.h"
#include "foundation/VbConv.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/api_richtext.h"
#include "foundation/api_text.h"
#include "foundation/mdlLocalize.h"

#include <QDir>
#include <QSet>

#include <cmath>
#include <utility>

namespace mdlTemplates {

namespace {

const QString CrLf = QStringLiteral("\r\n");
// The characters TrimBlankLines strips: blank, CR and LF.
const QString BlankCrLf = QStringLiteral(" \r\n");

ContextSlot<TemplatesState> g_state("mdlTemplates::State()");
RichText *g_editor = nullptr;

QString TrimBlankLines(QStringView text)
{
    return api::TrimChars(text, BlankCrLf);
}

// A piece "Name | HotKey | Flag ] Body" of the file, cut at "["; false when it has no "]".
bool ReadPiece(const QString &piece, int id, clsTemplate &t)
{
    // The first "]" ends the header, so a later "]" stays in the body.
    const qsizetype close = piece.indexOf(u']');
    if (close < 0)
        return false;
    // Missing fields read as empty through value(), so "[Name]" has no hot key and no flag.
    const QStringList fields = piece.left(close).trimmed().split(u'|');
    QString name = fields.value(0).trimmed();
    t.id = id;
    // A "-" piece becomes a separator: Caption "-" with Name left empty, so IsSeparator holds and
    // the body is dropped.
    if (name == QLatin1String("-")) {
        t.Caption = name;
        return true;
    }
    // A numeric name is replaced by the translated message of that number.
    if (!name.isEmpty() && VbConv::IsNumeric(name))
        name = mdlLocalize::TranslateValues(static_cast<int>(VbConv::Val(name)), {});
    t.Name = name;
    t.HotKey = fields.value(1).trimmed();
    // Example: Name "Login" and HotKey "L" give the caption "Login (Ctrl+L)".
    t.Caption = t.HotKey.isEmpty() ? t.Name : t.Name + QStringLiteral(" (Ctrl+") + t.HotKey + u')';
    const bool single = VbConv::ReadBool(fields.value(2).trimmed(), false);
    t.Body = TrimBlankLines(QStringView(piece).mid(close + 1));
    // Each colon at a line end gets a blank after it, so "User:\r\nPass:" becomes "User: \r\nPass:
    // " once the last line is padded below. The caret InsertTemplate sets two past the colon then
    // lands after the blank.
    t.Body.replace(QStringLiteral(":\r\n"), QStringLiteral(": \r\n"));
    if (!t.Body.isEmpty() && single) {
        QString value;
        // The parse result is not checked; pn and pv take whatever it leaves.
        static_cast<void>(RecordText::ParseParamLine(t.Body, t.pn, value));
        t.pv = value;
    }
    if (t.Body.endsWith(u':'))
        t.Body += u' ';
    return true;
}

bool InEditMode()
{
    return mdlMain::State().Mode == WindowMode::Edit;
}

} // namespace

TemplatesState &State()
{
    return g_state.get();
}

const TemplatesState &StateView()
{
    return State();
}

TemplatesState *SetState(TemplatesState *state)
{
    return g_state.install(state);
}

RichText *SetEditor(RichText *editor)
{
    return std::exchange(g_editor, editor);
}

RichText *Editor()
{
    return g_editor;
}

QList<clsTemplate> ParseTemplates(const QString &fileText)
{
    QList<clsTemplate> templates;
    // Names compared without regard to case, kept folded so that a long file reads in linear time.
    QSet<QString> names;
    // Counts every non-blank piece, including pieces without "]" and dropped duplicates, so ids
    // keep file positions and may have gaps.
    int counter = 0;
    for (const QString &piece : fileText.split(u'[')) {
        if (piece.trimmed().isEmpty())
            continue;
        ++counter;
        clsTemplate t;
        if (!ReadPiece(piece, counter, t))
            continue;
        // Separators skip the duplicate test, so any number of them are kept.
        if (!t.IsSeparator()) {
            const QString folded = t.Name.toCaseFolded();
            if (names.contains(folded))
                continue;
            names.insert(folded);
        }
        templates.append(t);
    }
    return templates;
}

QString TemplatesFilePath()
{
    return QDir(api::ProgramFolder()).filePath(QStringLiteral("templates.txt"));
}

void LoadTemplates(const QString &path)
{
    State().Templates = ParseTemplates(api::ReadUnicodeFile(path));
}

QList<TemplateMenuItem> TemplateMenuItems(bool editorToolbar)
{
    QList<TemplateMenuItem> items;
    for (const clsTemplate &t : State().Templates) {
        // The editor toolbar leaves out single-parameter templates.
        if (editorToolbar && !t.pn.isEmpty())
            continue;
        items.append({t.id, t.IsSeparator() ? QStringLiteral("-") : t.Caption});
    }
    return items;
}

int TemplateIdOfText(const QString &text)
{
    const QString trimmed = TrimBlankLines(text);
    for (const clsTemplate &t : State().Templates) {
        if (!t.IsSeparator() && TrimBlankLines(t.Body) == trimmed)
            return t.id;
    }
    return 0;
}

const clsTemplate *FindTemplate(const QString &Key)
{
    if (Key.isEmpty())
        return nullptr;
    const QList<clsTemplate> &templates = State().Templates;
    for (const clsTemplate &t : templates) {
        // The name pass runs over all templates before any caption or hot-key match. So "Login
        // (Ctrl+L)" is found only in the second loop.
        if (!t.IsSeparator() && t.Name.compare(Key, Qt::CaseInsensitive) == 0)
            return &t;
    }
    for (const clsTemplate &t : templates) {
        if (t.Caption == Key || (!t.HotKey.isEmpty() && t.HotKey == Key))
            return &t;
    }
    return nullptr;
}

QString TemplateForHotKey(QChar letter)
{
    const QString key = QString(letter).toLower();
    for (const clsTemplate &t : State().Templates) {
        // A non-empty Name keeps separators out.
        if (!t.Name.isEmpty() && t.HotKey.toLower() == key)
            return t.Name;
    }
    return {};
}

int RingPosition(const QString &current)
{
    const QList<clsTemplate> &templates = State().Templates;
    const auto count = static_cast<int>(templates.size());
    int from = 0;
    if (!current.isEmpty()) {
        int holding = -1;
        // The first template whose trimmed body equals the editor text. Any other text gives -1.
        for (int i = 0; i < count && holding < 0; ++i) {
            if (!templates[i].IsSeparator() && TrimBlankLines(templates[i].Body) == current)
                holding = i;
        }
        if (holding < 0)
            return -1;
        from = holding + 1;
    }
    // Walks from the next position and wraps: with 3 templates and the editor holding the third,
    // from is 3 and index 0 is tried first. With no templates, or only separators, the result is
    // -1.
    for (int step = 0; step < count; ++step) {
        const int i = (from + step) % count;
        if (!templates[i].IsSeparator())
            return i;
    }
    return -1;
}

QString ExpandValue(const QString &Value, bool &generated)
{
    generated = false;
    if (Value == QLatin1String("{Now}"))
        return VbDate::GeneralDateText(VbDate::Now());
    if (Value != QLatin1String("{Generate}"))
        return Value;
    TemplatesState &s = State();
    const double now = s.clock ? s.clock() : VbDate::Timer();
    // A click within a second of the last one grows the length: 14, 18, 23, 30, and so on up to
    // MaxGenerateLength. Otherwise it starts again at 14. The absolute difference makes a clock
    // reset at midnight count as a long gap.
    if (s.Generated && std::fabs(now - s.GenerateTime) < 1.0)
        s.GenerateLength = static_cast<int>(std::min<double>(std::nearbyint(s.GenerateLength * 1.3), MaxGenerateLength));
    else
        s.GenerateLength = 14;
    s.GenerateTime = now;
    s.Generated = true;
    generated = true;
    return s.generatePassword ? s.generatePassword(s.GenerateLength) : Crypto::GeneratePassword(s.GenerateLength);
}

ParamInsertion ComputeParamInsertion(const QString &Name, const QString &Value, bool hasSelection,
                                     const QString &before, const QString &after, int caret)
{
    const QString head = Name + QStringLiteral(": ");
    const auto headLength = static_cast<int>(head.size());
    // With a selection, a value replaces it and the caret stays at its start, so the value ends up
    // selected.
    if (hasSelection) {
        if (!Value.isEmpty())
            return {Value, caret};
        return {head, caret + headLength};
    }
    const bool beforeBlank = before.trimmed().isEmpty();
    const bool afterBlank = after.trimmed().isEmpty();
    // On a blank line the whole "Name: value" goes in. Example: Name "User", value "bob", caret 10
    // gives "User: bob" with the caret at 16, where the value starts.
    if (beforeBlank && afterBlank)
        return {head + Value, caret + headLength};
    // At the start of a non-blank line, a value is followed by CRLF so the old text moves to the
    // next line. An empty value writes the head alone.
    if (beforeBlank)
        return {Value.isEmpty() ? head : head + Value + CrLf, caret + headLength};
    if (!Value.isEmpty())
        return {Value, caret};
    // Mid-line with no value, a new line is opened; the caret moves 2 more to pass the CR and LF.
    return {CrLf + head, caret + headLength + 2};
}

void InsertParam(const QString &Name, const QString &Value)
{
    bool generated = false;
    const QString value = ExpandValue(Value, generated);
    if (!InEditMode())
        mdlMain::EditAtPosition(QString(), 0);
    RichText *editor = Editor();
    if (!editor)
        return;
    int lineStart = 0;
    int lineLength = 0;
    const QString line = api::GetCurrentLine(*editor, lineStart, lineLength);
    const int caret = editor->selStart();
    // Clamping keeps the split of the line within its text.
    const int column = std::clamp(caret - lineStart, 0, static_cast<int>(line.size()));
    const ParamInsertion insertion = ComputeParamInsertion(Name, value, editor->selLength() > 0, line.left(column),
                                                           line.mid(column), caret);
    api::SetTextW(*editor, insertion.text, true);
    editor->setSelection(insertion.caret, static_cast<int>(value.size()));
    editor->setFocus();
    if (generated) {
        mdlMain::ShowStatus(QStringLiteral("Password Strength: ") + QString::number(Crypto::PasswordStrength(value)) +
                                QStringLiteral(" bits. Len: ") + QString::number(value.size()),
                            true, false);
    }
}

void InsertTemplate(const QString &Key)
{
    const bool editing = InEditMode();
    QString current;
    // The editor text is read before edit mode is started below.
    if (editing && Editor())
        current = TrimBlankLines(api::GetRichTextW(*Editor(), false));
    const int ring = RingPosition(current);
    // The editor is replaced when it is empty or holds exactly a template body. Otherwise the
    // template is added after its text, separated by a blank line.
    const bool replace = current.isEmpty() || TemplateIdOfText(current) != 0;
    if (!editing)
        mdlMain::EditAtPosition(QString(), 0);
    const clsTemplate *found = nullptr;
    // An empty Key steps through the ring. Without a replace, an empty Key finds nothing and the
    // call returns.
    if (replace && Key.isEmpty())
        found = ring >= 0 ? &State().Templates[ring] : nullptr;
    else
        found = FindTemplate(Key);
    if (!found)
        return;
    const clsTemplate t = *found;
    const QString prefix = replace ? QString() : current + CrLf + CrLf;
    TemplatesState &s = State();
    // Keeps the editor's change handler from reacting while its text is replaced.
    if (replace)
        s.IgnoreEditChange = true;
    if (!t.pn.isEmpty()) {
        InsertParam(t.pn, t.pv);
    } else if (RichText *editor = Editor()) {
        api::SetTextW(*editor, prefix + t.Body, false);
        // The caret goes just past the first ": ". With no colon, indexOf gives -1 and the caret
        // lands at prefix length + 1.
        editor->setSelection(static_cast<int>(t.Body.indexOf(u':') + 2 + prefix.size()), 0);
        editor->setFocus();
    }
    if (replace)
        s.IgnoreEditChange = false;
}

} // namespace mdlTemplates
