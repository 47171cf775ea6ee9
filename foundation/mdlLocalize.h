#pragma once

#include "foundation/Msg.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <functional>
#include <memory>

class QWidget;

// The program's texts in the chosen language, from the language file beside the program.
// Line n of the file is message n (line 1 names the languages); each later line holds an optional
// control key ("form.control.Caption", "form.control.ToolTipText", "form.Caption") and one cell
// per language. An empty cell falls back to the first language; a first-language cell "%N" makes
// the line a copy of message N in every language.
namespace mdlLocalize {

// Loads language index language (0 = the first column) from localize.txt in the program folder.
void LoadLanguage(int language);
// Loads language index language from the given language file; an unreadable file leaves every
// text empty.
void LoadLanguageFile(const QString &path, int language);

// Names of the languages of the loaded file, index k for language k.
[[nodiscard]] const QStringList &LanguageList();

// Message n with "%1".."%8" replaced one after another by values; empty when n is out of range.
// Numbers read from files (templates, "%N" captions) come here; the program names its own (Msg).
[[nodiscard]] QString TranslateValues(int message, const QStringList &values);

namespace detail {
inline QString valueText(const QString &value) { return value; }
inline QString valueText(const char *value) { return QString::fromUtf8(value); }
inline QString valueText(const QVariant &value) { return value.toString(); }
template <std::integral Number>
QString valueText(Number value)
{
    return QString::number(value);
}
} // namespace detail

// A message in the current language with up to eight placeholders filled.
template <typename... Values>
[[nodiscard]] QString Translate(Msg message, const Values &...values)
{
    static_assert(sizeof...(Values) <= 8, "a message has at most eight placeholders");
    return TranslateValues(static_cast<int>(message), QStringList{detail::valueText(values)...});
}

namespace detail {
struct LanguageTables;
}

// The texts of one language, loaded beside the program's current one: a dialog shows a language
// chosen in it while the rest of the program keeps its own until the choice is applied.
class LanguageTexts {
public:
    // Loads language index language from localize.txt in the program folder.
    explicit LanguageTexts(int language);
    ~LanguageTexts();
    LanguageTexts(const LanguageTexts &) = delete;
    LanguageTexts &operator=(const LanguageTexts &) = delete;

    // Runs work with these texts as the current language (Translate, LocalizeForm); the
    // program's own are current again when it returns. work must not wait for the user: what
    // another window does meanwhile would read these texts.
    void use(const std::function<void()> &work);

private:
    std::unique_ptr<detail::LanguageTables> m_tables;
};

// Applies the current language to a form: its title by "<form>.Caption" and, for each child
// widget and action, the caption and tooltip by "<form>.<control>.Caption" / ".ToolTipText".
// The text a control shows for its designed text and its control key ("form.control.property",
// case-folded): the language's text for the key, else the designed text, where "%N" is message N.
[[nodiscard]] QString ControlText(const QString &design, const QString &key);

// A designed text "%N" becomes message N; another text starting with "%" stays as designed.
// Controls that share an object name (control arrays) get the same texts. The designed texts are
// kept on the controls, so a form can be localised again after the language changes.
void LocalizeForm(QWidget *form);
// The controls of a pop-up that belongs to a form, by that form's keys; the title stays.
void LocalizeForm(QWidget *popup, const QString &formName);

} // namespace mdlLocalize
