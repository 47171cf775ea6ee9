#include "foundation/mdlLocalize.h"

#include "common/TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mdlLocalize::Translate;

const QString LanguageFile = QStringLiteral(KORVANLET_SOURCE_DIR "/resources/localize.txt");

// Message numbers the program's parts show, besides those found in the sources.
QSet<int> requiredMessages()
{
    QSet<int> numbers{2, 5, 6, 7, 8, 9, 25, 200, 210, 321};
    const std::pair<int, int> ranges[] = {{29, 39}, {41, 48}, {52, 66}, {75, 77}, {79, 125},
                                          {127, 150}, {152, 171}, {180, 184}};
    for (const auto &[first, last] : ranges)
        for (int n = first; n <= last; ++n)
            numbers.insert(n);
    return numbers;
}

// Message numbers passed as literals to Translate anywhere in the program's sources.
QSet<int> messagesUsedInSources()
{
    static const QRegularExpression call(QStringLiteral(R"(\bTranslate(?:Values)?\s*\(\s*(\d+))"));
    QSet<int> numbers;
    const QString root = QStringLiteral(KORVANLET_SOURCE_DIR);
    for (const char *folder : {"platform", "foundation", "database", "tools", "app", "mainwindow", "starter", "program"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = QString::fromUtf8(TestSupport::readAll(it.next()));
            for (auto match = call.globalMatch(source); match.hasNext();)
                numbers.insert(match.next().captured(1).toInt());
        }
    }
    return numbers;
}

QStringList fileLines()
{
    const QByteArray bytes = TestSupport::readAll(LanguageFile);
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE' || bytes.size() % 2 != 0)
        return {};
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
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
        const int number = int(i + 1);
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) << number;
        const QStringList cells = line.split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 3) << "message " << number;
        EXPECT_FALSE(cells[1].isEmpty()) << "message " << number;
        EXPECT_FALSE(cells[2].isEmpty()) << "message " << number << " has no second language";
        if (!cells[0].isEmpty()) {
            EXPECT_FALSE(keys.contains(cells[0].toCaseFolded())) << "duplicate key " << cells[0].toStdString();
            keys.insert(cells[0].toCaseFolded());
        }
    }
}

TEST(LanguageFile, EveryMessageTheProgramShowsExists)
{
    QSet<int> needed = requiredMessages() | messagesUsedInSources();
    QList<int> sorted(needed.begin(), needed.end());
    std::sort(sorted.begin(), sorted.end());
    for (int language : {0, 1}) {
        mdlLocalize::LoadLanguageFile(LanguageFile, language);
        for (int number : sorted)
            EXPECT_FALSE(Translate(number).trimmed().isEmpty()) << "language " << language << " message " << number;
    }
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

TEST(LanguageFile, ListsSplitIntoTheirItemsInEveryLanguage)
{
    for (int language : {0, 1}) {
        mdlLocalize::LoadLanguageFile(LanguageFile, language);
        EXPECT_EQ(mdlLocalize::LanguageList(), (QStringList{"English", "Русский"}));
        EXPECT_EQ(Translate(142).split(QLatin1Char(' ')).size(), 4) << "four security levels";
        const QStringList durations = Translate(143).split(QLatin1Char(','));
        EXPECT_EQ(durations.size(), 11) << "eleven idle times";
        for (const QString &item : durations)
            EXPECT_FALSE(item.trimmed().isEmpty());
        EXPECT_TRUE(Translate(84, Translate(85)).contains(Translate(85)));
        for (const QString &ending : Translate(200).split(QLatin1Char('.')))
            EXPECT_EQ(ending, ending.trimmed().toLower()) << "domain endings are bare lower-case words";
    }
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

TEST(LanguageFile, LoadLanguageReadsTheFileBesideTheProgram)
{
    mdlLocalize::LoadLanguage(1);
    EXPECT_EQ(mdlLocalize::LanguageList().value(1), "Русский");
    EXPECT_EQ(Translate(64), "Неверный пароль");
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

TEST(LanguageFile, OpenErrorsKeepTheirBuiltInRussianTexts)
{
    mdlLocalize::LoadLanguageFile(LanguageFile, 1);
    EXPECT_EQ(Translate(180), "Windows не знает, что это за файл и чем его открывать. Выберите программу из списка или "
                              "нажмите Отмена.");
    EXPECT_EQ(Translate(181), "Ошибка: Недостаточно памяти. Выполнение прервано!");
    EXPECT_EQ(Translate(182), "Ошибка: Файл не найден. Путь или имя файла указаны неправильно! ");
    EXPECT_EQ(Translate(183), "Ошибка: Путь не найден. Указанная папка не существует! \"");
    EXPECT_EQ(Translate(184), "Ошибка:  Неизвестный формат файла!");
    mdlLocalize::LoadLanguageFile(QString(), 0);
}

} // namespace
