#include "foundation/mdlLocalize.h"

#include "foundation/api_paths.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QWidget>

#include <utility>

namespace mdlLocalize {

namespace detail {

struct LanguageTables {
    QStringList stringTable;              // index n - 1: message n; index 0 keeps the raw header
    QStringList languageList;             // language names, index k for language k
    QHash<QString, QString> captionTable; // case-folded control key -> text (first line wins)
};

} // namespace detail

namespace {

using detail::LanguageTables;

LanguageTables &tables()
{
    static LanguageTables current;
    return current;
}

// The message number of a text "%N", or 0 when the text is not of that form.
int messageReference(const QString &text)
{
    if (!text.startsWith(QLatin1Char('%')))
        return 0;
    bool ok = false;
    const int number = text.mid(1).trimmed().toInt(&ok);
    return ok && number > 0 ? number : 0;
}

QString captionKey(const QString &form, const QString &control, const QLatin1String &property)
{
    return (form + QLatin1Char('.') + control + QLatin1Char('.') + property).toCaseFolded();
}

// The designed text of one property: the text the object had when it was first localised.
QString designText(QObject *object, const char *property, const QString &current)
{
    const QVariant kept = object->property(property);
    if (kept.isValid())
        return kept.toString();
    object->setProperty(property, current);
    return current;
}

// The text a control shows for its designed text and its control key.
QString localizedText(const QString &design, const QString &key)
{
    if (design.startsWith(QLatin1Char('%'))) {
        const int message = messageReference(design);
        return message > 0 ? TranslateValues(message, {}) : design;
    }
    const QString text = tables().captionTable.value(key);
    return text.isEmpty() ? design : text;
}

QString caption(QObject *object, bool &hasCaption)
{
    hasCaption = true;
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *group = qobject_cast<QGroupBox *>(object))
        return group->title();
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->title();
    if (auto *action = qobject_cast<QAction *>(object))
        return action->text();
    hasCaption = false;
    return {};
}

void setCaption(QObject *object, const QString &text)
{
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(object))
        label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(object))
        group->setTitle(text);
    else if (auto *menu = qobject_cast<QMenu *>(object))
        menu->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(object))
        action->setText(text);
}

void localizeCaption(QObject *object, const QString &form)
{
    bool hasCaption = false;
    const QString current = caption(object, hasCaption);
    if (!hasCaption)
        return;
    const QString design = designText(object, "korvanletDesignCaption", current);
    if (design.isEmpty())
        return;
    setCaption(object, localizedText(design, captionKey(form, object->objectName(), QLatin1String("Caption"))));
}

// Widgets carry tooltips; menu actions do not (QAction reports its text as a tooltip).
void localizeToolTip(QWidget *widget, const QString &form)
{
    const QString design = designText(widget, "korvanletDesignToolTip", widget->toolTip());
    if (design.isEmpty())
        return;
    widget->setToolTip(localizedText(design, captionKey(form, widget->objectName(), QLatin1String("ToolTipText"))));
}

LanguageTables readLanguageFile(const QString &path, int language);

} // namespace

void LoadLanguage(int language)
{
    LoadLanguageFile(api::ProgramFolder() + QStringLiteral("/localize.txt"), language);
}

void LoadLanguageFile(const QString &path, int language)
{
    tables() = readLanguageFile(path, language);
}

LanguageTexts::LanguageTexts(int language)
    : m_tables(std::make_unique<LanguageTables>(
          readLanguageFile(api::ProgramFolder() + QStringLiteral("/localize.txt"), language)))
{
}

LanguageTexts::~LanguageTexts() = default;

void LanguageTexts::use(const std::function<void()> &work)
{
    std::swap(tables(), *m_tables);
    const auto back = qScopeGuard([this] { std::swap(tables(), *m_tables); });
    work();
}

namespace {

LanguageTables readLanguageFile(const QString &path, int language)
{
    LanguageTables loaded;
    const QString text = path.isEmpty() ? QString() : api::ReadUnicodeFile(path);
    if (!text.isEmpty())
        loaded.stringTable = text.split(QStringLiteral("\r\n"));
    if (!loaded.stringTable.isEmpty())
        loaded.languageList = loaded.stringTable.first().split(QLatin1Char('\t')).mid(1);

    const qsizetype column = qsizetype(language) + 1;
    for (qsizetype line = 1; line < loaded.stringTable.size(); ++line) {
        if (loaded.stringTable[line].isEmpty())
            continue;
        const QStringList cells = loaded.stringTable[line].split(QLatin1Char('\t'));
        QString message = column > 0 ? cells.value(column) : QString();
        const QString reference = cells.value(1);
        const int target = messageReference(reference);
        // A reference to a later line would give its raw line: references point backwards.
        if (target > 0 && target <= loaded.stringTable.size())
            message = loaded.stringTable[target - 1];
        if (message.isEmpty())
            message = reference;
        message.replace(QStringLiteral("\\n "), QStringLiteral("\r\n"));
        message.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        loaded.stringTable[line] = message;
        const QString key = cells.first();
        if (!key.isEmpty() && !loaded.captionTable.contains(key.toCaseFolded()))
            loaded.captionTable.insert(key.toCaseFolded(), message);
    }
    return loaded;
}

} // namespace

const QStringList &LanguageList()
{
    return tables().languageList;
}

QString TranslateValues(int message, const QStringList &values)
{
    const QStringList &table = tables().stringTable;
    if (message < 1 || message > table.size())
        return {};
    QString text = table[message - 1];
    for (qsizetype i = 0; i < values.size() && i < 8; ++i)
        text.replace(QLatin1Char('%') + QString::number(i + 1), values[i]);
    return text;
}

void LocalizeForm(QWidget *form)
{
    if (form == nullptr)
        return;
    const QString title = tables().captionTable.value((form->objectName() + QStringLiteral(".Caption")).toCaseFolded());
    if (!title.isEmpty())
        form->setWindowTitle(title);
    LocalizeForm(form, form->objectName());
}

void LocalizeForm(QWidget *form, const QString &formName)
{
    if (form == nullptr)
        return;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        localizeCaption(widget, formName);
        localizeToolTip(widget, formName);
    }
    for (QAction *action : form->findChildren<QAction *>())
        localizeCaption(action, formName);
}

} // namespace mdlLocalize
