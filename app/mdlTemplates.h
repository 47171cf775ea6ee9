#pragma once

#include <QList>
#include <QString>

#include <functional>

class RichText;

// One template of "templates.txt": a record body, or a single parameter line, that the user drops
// into the record editor from a toolbar menu or with Ctrl and its hot key.
class clsTemplate {
public:
    // Name, followed by " (Ctrl+" & HotKey & ")" when there is a hot key; "-" for a separator.
    QString Caption;
    QString HotKey;
    QString Body;
    // 1-based number in file order; every non-blank piece counts, separators included.
    int id = 0;
    // Name and value of a single-parameter template, else empty.
    QString pn;
    QString pv;
    // Key in the template list; empty for a separator.
    QString Name;

    [[nodiscard]] bool IsSeparator() const { return Name.isEmpty() && Caption == QLatin1String("-"); }
};

// An entry of a toolbar's template menu: the template's id as key and its caption.
struct TemplateMenuItem {
    int key = 0;
    QString text;
    friend bool operator==(const TemplateMenuItem &, const TemplateMenuItem &) = default;
};

// Templates, parameter insertion and the value placeholders "{Generate}" and "{Now}".
namespace mdlTemplates {

// Program-wide state of the templates.
struct TemplatesState {
    // In file order. Each separator has an entry of its own; of two templates with the same
    // name (compared without regard to case) only the first is kept.
    QList<clsTemplate> Templates;
    // Length of the last generated password and the clock value at its generation.
    int GenerateLength = 0;
    double GenerateTime = 0;
    bool Generated = false;
    // While set, the record editor's change handler does nothing.
    bool IgnoreEditChange = false;
    // Seconds since midnight; tests set their own.
    std::function<double()> clock;
    // A random password of the given length; tests set their own.
    std::function<QString(int)> generatePassword;
};

// The templates' state as the window reads it; application control changes it through
// mdlTemplates::State() (app/internal/StateAccess.h).
[[nodiscard]] const TemplatesState &StateView();
// Registers the record editor the insertions write into (nullptr: none, as while there is no
// main window) and returns the one registered before. The window side's guard
// (app/WindowSide.h) is the one caller.
RichText *SetEditor(RichText *editor);
// The registered record editor; nullptr without a main window.
[[nodiscard]] RichText *Editor();

// Longest password that repeated "{Generate}" clicks grow to.
inline constexpr int MaxGenerateLength = 1024;

// The templates of a file's text: pieces cut at "[", each "[" Name | HotKey | Flag "]" Body.
// A numeric Name is a message number of the language file. A piece without "]" is skipped.
[[nodiscard]] QList<clsTemplate> ParseTemplates(const QString &fileText);
// Reads the file (UTF-16LE) into State().Templates; a missing file gives no templates.
void LoadTemplates(const QString &path);
// "templates.txt" in the program folder.
[[nodiscard]] QString TemplatesFilePath();

// The entries of the template menu of the editor toolbar (editorToolbar, whole-text templates
// only) or of the main toolbar (every template); a separator's text is "-".
[[nodiscard]] QList<TemplateMenuItem> TemplateMenuItems(bool editorToolbar);

// id of the first template whose Body equals the text trimmed of blanks, CR and LF; 0 for none.
[[nodiscard]] int TemplateIdOfText(const QString &text);
// The template named Key (without regard to case), else the first whose Caption or HotKey
// equals Key exactly; null for none or an empty Key.
[[nodiscard]] const clsTemplate *FindTemplate(const QString &Key);
// Name of the first template whose hot key is the letter, without regard to case; empty for none.
[[nodiscard]] QString TemplateForHotKey(QChar letter);
// 0-based position of the template that an empty Key inserts into an editor holding current
// (already trimmed): the first template for an empty editor, the one after the template whose
// body the editor holds (after the last one the first again), separators skipped; -1 when the
// editor holds other text or there is no template to insert.
[[nodiscard]] int RingPosition(const QString &current);

// The value a placeholder stands for: "{Generate}" a new password (14 characters, each further
// one within a second 1.3 times longer), "{Now}" the current date and time; any other value as
// given. generated is set for "{Generate}".
[[nodiscard]] QString ExpandValue(const QString &Value, bool &generated);

// What InsertParam writes at the caret: the text and the new caret offset.
struct ParamInsertion {
    QString text;
    int caret = 0;
    friend bool operator==(const ParamInsertion &, const ParamInsertion &) = default;
};
// before and after: the caret line's text before and from the caret; caret: its offset.
[[nodiscard]] ParamInsertion ComputeParamInsertion(const QString &Name, const QString &Value, bool hasSelection,
                                                   const QString &before, const QString &after, int caret);

// Inserts a template into the record editor, starting a new record outside the editor.
void InsertTemplate(const QString &Key);
// Inserts or writes one parameter line at the editor's caret; the value is selected.
void InsertParam(const QString &Name, const QString &Value = QString());

} // namespace mdlTemplates
