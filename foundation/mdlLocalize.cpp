/*
 * Holds the loaded language as one set of tables shared by the whole process and reads the
 * tab-separated language file into such a set. readLanguageFile builds a fresh LanguageTables from
 * a path. LoadLanguageFile replaces the current set with it, while LanguageTexts keeps a second
 * set that use swaps in for the length of one call. TranslateValues, LanguageList and ControlText
 * read only the current set, so they see whichever set is swapped in at that moment.
 */
#include "foundation/mdlLocalize.h"

#include "foundation/api_paths.h"

#include <QHash>
#include <QScopeGuard>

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

// A function-local static, built on first use, so lookups made before any load find empty lists
// rather than failing.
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
    // "%12" gives 12 and "% 3" gives 3 after the trim; "%x", "%0" and "%-4" give 0, which callers
    // treat as no reference.
    const int number = text.mid(1).trimmed().toInt(&ok);
    return ok && number > 0 ? number : 0;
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
    // Swapping exchanges the two sets instead of copying them. The scope guard swaps them back
    // even when work throws, so each set returns to its own place.
    std::swap(tables(), *m_tables);
    const auto back = qScopeGuard([this] { std::swap(tables(), *m_tables); });
    work();
}

namespace {

LanguageTables readLanguageFile(const QString &path, int language)
{
    LanguageTables loaded;
    // An empty path or unreadable file leaves stringTable empty, so the loop below does nothing
    // and every lookup comes back empty.
    const QString text = path.isEmpty() ? QString() : api::ReadUnicodeFile(path);
    if (!text.isEmpty())
        loaded.stringTable = text.split(QStringLiteral("\r\n"));
    if (!loaded.stringTable.isEmpty())
        loaded.languageList = loaded.stringTable.first().split(QLatin1Char('\t')).mid(1);

    // Cell 0 holds the control key, so language k sits in cell k + 1: language 0 reads cell 1, the
    // first language.
    const qsizetype column = qsizetype(language) + 1;
    for (qsizetype line = 1; line < loaded.stringTable.size(); ++line) {
        if (loaded.stringTable[line].isEmpty())
            continue;
        const QStringList cells = loaded.stringTable[line].split(QLatin1Char('\t'));
        // A line with fewer cells gives an empty message here, which then falls back to the
        // first-language cell.
        QString message = column > 0 ? cells.value(column) : QString();
        const QString reference = cells.value(1);
        const int target = messageReference(reference);
        // A reference to a later line would give its raw line: references point backwards.
        if (target > 0 && target <= loaded.stringTable.size())
            message = loaded.stringTable[target - 1];
        if (message.isEmpty())
            message = reference;
        // "\n " is replaced first so that a blank after the marker is dropped: "a\n b" becomes
        // "a", CR LF, "b". In the other order the blank would stay at the start of the new line.
        message.replace(QStringLiteral("\\n "), QStringLiteral("\r\n"));
        message.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        loaded.stringTable[line] = message;
        const QString key = cells.first();
        // The key is case-folded on insert, so lookups must fold their keys too; a later line with
        // the same key is ignored.
        if (!key.isEmpty() && !loaded.captionTable.contains(key.toCaseFolded()))
            loaded.captionTable.insert(key.toCaseFolded(), message);
    }
    return loaded;
}

} // namespace

QString ControlText(const QString &design, const QString &key)
{
    if (design.startsWith(QLatin1Char('%'))) {
        const int message = messageReference(design);
        // A design such as "%abc" that is not a valid reference is shown unchanged.
        return message > 0 ? TranslateValues(message, {}) : design;
    }
    const QString text = tables().captionTable.value(key);
    // A missing key, or one whose text is empty, keeps the designed text.
    return text.isEmpty() ? design : text;
}

const QStringList &LanguageList()
{
    return tables().languageList;
}

QString TranslateValues(int message, const QStringList &values)
{
    const QStringList &table = tables().stringTable;
    // Message 1 is the header line at index 0, so a value of 0 or less, or one past the line
    // count, returns empty.
    if (message < 1 || message > table.size())
        return {};
    QString text = table[message - 1];
    // Example: message "%1 of %2" with values {"3", "5"} gives "3 of 5". Values beyond the eighth
    // are ignored.
    for (qsizetype i = 0; i < values.size() && i < 8; ++i)
        text.replace(QLatin1Char('%') + QString::number(i + 1), values[i]);
    return text;
}


} // namespace mdlLocalize
