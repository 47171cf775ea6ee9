/*
 * Checks the shipped resources/localize.txt against its format and against the program's use of
 * it. fileLines decodes the raw bytes itself for the format test, while the other tests load the
 * file through mdlLocalize::LoadLanguageFile and ask Translate for every message named in
 * foundation/Msg.h and for a list of unnamed numbers. Each test that loads a language loads none
 * at its end, so no later test starts with these texts current.
 */
#include "foundation/mdlLocalize.h"

#include "common/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mdlLocalize::Translate;

const QString LanguageFile = QStringLiteral(KORVANLET_SOURCE_DIR "/resources/localize.txt");

// Message numbers the program's parts show, besides those it names (foundation/Msg.h).
QSet<int> requiredMessages()
{
    // Ranges are inclusive, so {29, 39} adds the eleven numbers 29 to 39; the set absorbs any
    // overlap with the single numbers.
    QSet<int> numbers{2, 5, 6, 7, 8, 9, 25, 200, 210, 321};
    const std::pair<int, int> ranges[] = {{29, 39}, {41, 48}, {52, 66}, {75, 77}, {79, 125},
                                          {127, 150}, {152, 171}, {180, 184}};
    for (const auto &[first, last] : ranges)
        for (int n = first; n <= last; ++n)
            numbers.insert(n);
    return numbers;
}

// Every message the program names, by name, from the header that names them.
QList<std::pair<QString, int>> namedMessages()
{
    // Collects only lines written as a name, '=', a decimal number and a comma; MultilineOption
    // lets ^ match at each line start.
    static const QRegularExpression entry(QStringLiteral(R"(^\s*(\w+)\s*=\s*(\d+),)"),
                                          QRegularExpression::MultilineOption);
    const QString header = QString::fromUtf8(TestSupport::readAll(QStringLiteral(KORVANLET_SOURCE_DIR "/foundation/Msg.h")));
    QList<std::pair<QString, int>> named;
    for (auto match = entry.globalMatch(header); match.hasNext();) {
        const auto m = match.next();
        named.append({m.captured(1), m.captured(2).toInt()});
    }
    return named;
}

QStringList fileLines()
{
    const QByteArray bytes = TestSupport::readAll(LanguageFile);
    // An empty list for a file under two bytes, without the FF FE mark or with an odd byte count,
    // which the caller's size check then reports.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE' || bytes.size() % 2 != 0)
        return {};
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    // Splitting only on CR LF leaves a stray CR or LF inside a line, where the test below catches
    // it, and the file's final CR LF leaves an empty last element.
    return text.split(QStringLiteral("\r\n"));
}

TEST(LanguageFile, IsUtf16WithByteOrderMarkAndCrLfLinesOfThreeCells)
{
    const QStringList lines = fileLines();
    ASSERT_GT(lines.size(), 300) << "missing, without byte-order mark, or not UTF-16LE";
    EXPECT_EQ(lines.first(), "\tEnglish\tРусский");
    EXPECT_EQ(lines.last(), "") << "the last line ends with CR LF";
    QSet<QString> keys;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.isEmpty())
            continue;
        // One-based line number, reported in failures as the message number.
        const int number = int(i + 1);
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) << number;
        const QStringList cells = line.split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 3) << "message " << number;
        EXPECT_FALSE(cells[1].isEmpty()) << "message " << number;
        EXPECT_FALSE(cells[2].isEmpty()) << "message " << number << " has no second language";
        // Keys are compared case-folded, so two keys differing only in case count as duplicates;
        // empty keys may repeat freely.
        if (!cells[0].isEmpty()) {
            EXPECT_FALSE(keys.contains(cells[0].toCaseFolded())) << "duplicate key " << cells[0].toStdString();
            keys.insert(cells[0].toCaseFolded());
        }
    }
}

TEST(LanguageFile, EveryNamedMessageExistsInEveryLanguage)
{
    const QList<std::pair<QString, int>> named = namedMessages();
    // A lower bound guards against a header that was not found or no longer matches the pattern.
    ASSERT_GT(named.size(), 100) << "foundation/Msg.h not read";
    QSet<int> numbers;
    for (const auto &[name, number] : named) {
        EXPECT_FALSE(numbers.contains(number)) << "two names for message " << number;
        numbers.insert(number);
    }
    // The header's first cell is empty, so mid(1) leaves just the two language names.
    const QStringList languages = fileLines().value(0).split(QLatin1Char('\t')).mid(1);
    ASSERT_EQ(languages.size(), 2);
    for (int language = 0; language < languages.size(); ++language) {
        mdlLocalize::LoadLanguageFile(LanguageFile, language);
        for (const auto &[name, number] : named)
            EXPECT_FALSE(Translate(Msg(number)).trimmed().isEmpty())
                << languages[language].toStdString() << ": Msg::" << name.toStdString() << " = " << number;
        // Unnamed numbers go through TranslateValues with no values, since Translate takes a Msg.
        for (const int number : requiredMessages())
            EXPECT_FALSE(mdlLocalize::TranslateValues(number, {}).trimmed().isEmpty())
                << languages[language].toStdString() << ": message " << number;
    }
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

TEST(LanguageFile, TheProgramTranslatesOnlyNamedMessages)
{
    // Matches Translate or TranslateValues whose first argument starts with a digit;
    // Translate(Msg(2)) does not match, as M follows the parenthesis.
    static const QRegularExpression literal(QStringLiteral(R"(\bTranslate(?:Values)?\s*\(\s*\d)"));
    for (const auto &[path, source] : TestSupport::programSources())
        EXPECT_FALSE(source.contains(literal)) << path.toStdString() << " passes a bare message number";
}

TEST(LanguageFile, ListsSplitIntoTheirItemsInEveryLanguage)
{
    for (int language : {0, 1}) {
        mdlLocalize::LoadLanguageFile(LanguageFile, language);
        EXPECT_EQ(mdlLocalize::LanguageList(), (QStringList{"English", "Русский"}));
        EXPECT_EQ(Translate(Msg::StrengthLevels).split(QLatin1Char(' ')).size(), 4) << "four security levels";
        const QStringList durations = Translate(Msg::LockTimes).split(QLatin1Char(','));
        EXPECT_EQ(durations.size(), 11) << "eleven idle times";
        for (const QString &item : durations)
            EXPECT_FALSE(item.trimmed().isEmpty());
        // Passes only if the result holds OrQuickPin's text, as it does when the message has a
        // placeholder that takes it.
        EXPECT_TRUE(Translate(Msg::EnterPassword, Translate(Msg::OrQuickPin)).contains(Translate(Msg::OrQuickPin)));
        for (const QString &ending : Translate(Msg::DomainEndings).split(QLatin1Char('.')))
            EXPECT_EQ(ending, ending.trimmed().toLower()) << "domain endings are bare lower-case words";
    }
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

TEST(LanguageFile, LoadLanguageReadsTheFileBesideTheProgram)
{
    // Given no path, LoadLanguage(1) is expected to find the file on its own.
    mdlLocalize::LoadLanguage(1);
    EXPECT_EQ(mdlLocalize::LanguageList().value(1), "Русский");
    EXPECT_EQ(Translate(Msg::WrongPassword), "Неверный пароль");
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

TEST(LanguageFile, OpenErrorsKeepTheirBuiltInRussianTexts)
{
    mdlLocalize::LoadLanguageFile(LanguageFile, 1);
    // The comparison is exact, so the trailing spaces, the closing quote and the double space in
    // these texts must match too.
    EXPECT_EQ(Translate(Msg::NoAssociation), "Windows не знает, что это за файл и чем его открывать. Выберите программу из списка или "
                              "нажмите Отмена.");
    EXPECT_EQ(Translate(Msg::OutOfMemory), "Ошибка: Недостаточно памяти. Выполнение прервано!");
    EXPECT_EQ(Translate(Msg::ShellFileNotFound), "Ошибка: Файл не найден. Путь или имя файла указаны неправильно! ");
    EXPECT_EQ(Translate(Msg::ShellPathNotFound), "Ошибка: Путь не найден. Указанная папка не существует! \"");
    EXPECT_EQ(Translate(Msg::ShellUnknownFormat), "Ошибка:  Неизвестный формат файла!");
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

} // namespace
