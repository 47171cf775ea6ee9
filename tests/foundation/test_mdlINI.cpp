/*
 * Tests the mdlINI settings: an ordered dictionary whose keys match without regard to case and
 * keep their first spelling, a text form of "key=value" lines ended by CR LF that
 * BuildSettingsText writes and ReadSettingsText parses, and a store that loads and saves that text
 * encrypted with Crypto's built-in pass phrase and schedules a deferred write when an option is
 * set. ReadSettingsText accepts a text only when "database=" appears in it somewhere, in any case,
 * and otherwise ignores it whole. The free functions act on the store SettingsTest installs for
 * each test; SettingsFileTest also points it at a file in a fresh folder, so file tests meet real
 * permissions, write failures and the older file format.
 */
#include "foundation/mdlINI.h"

#include "common/TestSupport.h"
#include "foundation/Crypto.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Installs a fresh settings store for one test.
class SettingsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the guard must stay above the reference bound to
    // it.
    const mdlINI::StoreGuard installed;
    SettingsStore &store = *installed;
};

TEST_F(SettingsTest, KeysDifferingInCaseAreOneEntryKeepingFirstSpellingAndOrder)
{
    // AddSetting on an existing key in any case changes nothing, while SetOption replaces the
    // value and keeps the first spelling: Autosave goes 1, then 0, and AUTOSAVE 5 is ignored.
    mdlINI::AddSetting("database", "");
    mdlINI::AddSetting("Autosave", 1);
    mdlINI::AddSetting("fontsize", 8);
    mdlINI::SetOption("AutoSave", 0);
    mdlINI::AddSetting("AUTOSAVE", 5);

    EXPECT_EQ(mdlINI::Settings().keys(), (QStringList{"database", "Autosave", "fontsize"}));
    EXPECT_EQ(mdlINI::Settings().text("autosave"), "0");
    // Entries are written in insertion order, an empty string as nothing after '='.
    EXPECT_EQ(mdlINI::BuildSettingsText(mdlINI::Settings()), "database=\r\nAutosave=0\r\nfontsize=8\r\n");
}

TEST_F(SettingsTest, ReadingMissingKeyGivesEmptyWithoutAddingIt)
{
    EXPECT_EQ(mdlINI::Settings().value("Recent").toString(), "");
    EXPECT_FALSE(mdlINI::Settings().contains("recent"));
    EXPECT_EQ(mdlINI::Settings().count(), 0);
}

TEST_F(SettingsTest, GetOptionStoresFirstDefaultOnly)
{
    EXPECT_EQ(mdlINI::GetOption("SlideOut", 1).toInt(), 1);
    // The second call finds "SlideOut" despite the case and returns the stored 1, not its own
    // default 0.
    EXPECT_EQ(mdlINI::GetOption("slideout", 0).toInt(), 1);
    EXPECT_EQ(mdlINI::Settings().keys(), QStringList{"SlideOut"});
    EXPECT_FALSE(store.deferredWritePending()) << "reading registers a default but schedules no write";
}

// Yes/no settings as they come from the code and, as text, from the file.
TEST_F(SettingsTest, YesNoSettingsReadTrueFalseAndNumbers)
{
    // Booleans and numbers count as on when not zero; texts are trimmed and read as True or False
    // in any case or as numbers, so " 1 " is on and "0.0" off, while "yes", empty and a null value
    // are off.
    const struct {
        QVariant stored;
        bool on;
    } cases[] = {{true, true},   {false, false},  {1, true},      {0, false},        {-1, true},
                 {"True", true}, {"false", false}, {"-1", true},  {" 1 ", true},     {"0.0", false},
                 {"0", false},   {"", false},      {"yes", false}, {QVariant(), false}};
    int reached = 0;
    for (const auto &c : cases) {
        mdlINI::SetOption("AutoSave", c.stored);
        EXPECT_EQ(mdlINI::SettingOn("autosave"), c.on) << c.stored.toString().toStdString();
        EXPECT_EQ(mdlINI::OptionOn("AUTOSAVE", 1), c.on) << "a stored value wins over the default";
        ++reached;
    }
    EXPECT_EQ(reached, int(std::size(cases)));
}

TEST_F(SettingsTest, OptionOnAddsItsDefaultAndSettingOnAddsNothing)
{
    // SettingOn reads a missing key as off without adding it; OptionOn adds its default, 1 written
    // as given and false as False.
    EXPECT_FALSE(mdlINI::SettingOn("EmptyLine"));
    EXPECT_FALSE(mdlINI::Settings().contains("EmptyLine"));
    EXPECT_TRUE(mdlINI::OptionOn("EmptyLine", 1));
    EXPECT_FALSE(mdlINI::OptionOn("ShowTags", false));
    EXPECT_EQ(mdlINI::BuildSettingsText(mdlINI::Settings()), "EmptyLine=1\r\nShowTags=False\r\n");
    EXPECT_TRUE(mdlINI::SettingOn("emptyline"));
}

TEST_F(SettingsTest, SetOptionWithEmptyKeyStoresNothingButSchedulesWrite)
{
    mdlINI::SetOption("", 3);
    EXPECT_EQ(mdlINI::Settings().count(), 0);
    EXPECT_TRUE(store.deferredWritePending());
}

TEST_F(SettingsTest, RemoveKeepsOrderAndLookups)
{
    SettingsDictionary dictionary;
    dictionary.add("a", 1);
    dictionary.add("B", 2);
    dictionary.add("c", 3);
    // Removal matches any case and reports whether something went; a key added after removal goes
    // to the end under its new spelling, giving a, c, b, while set("C", 4) updates c in place.
    EXPECT_TRUE(dictionary.remove("b"));
    EXPECT_FALSE(dictionary.remove("b"));
    dictionary.set("C", 4);
    dictionary.add("b", 5);
    EXPECT_EQ(dictionary.keys(), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(dictionary.text("c"), "4");
}

TEST(SettingsValueText, MatchesTheFileForm)
{
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        {true, "True"},   {false, "False"},     {1, "1"},          {-1, "-1"},
        {12.5, "12.5"},   {8.0, "8"},           {QString("x=y"), "x=y"},
        {QVariant(), ""}, {qInf(), "0"},
    };
    // Doubles print without a trailing ".0", text is kept as it is even with '=', a null value
    // gives nothing and infinity gives "0".
    for (const auto &c : cases)
        EXPECT_EQ(SettingsDictionary::valueText(c.value), c.text) << c.value.typeName();
}

TEST(SettingsText, LineBreaksInValuesAreDropped)
{
    SettingsDictionary dictionary;
    dictionary.add("database", "/home/u/a.db");
    dictionary.add("ProxyLogin", "me\r\ninjected=1\rx\ny");
    // CR and LF are removed, not escaped, so "injected=1" stays inside the ProxyLogin value and
    // the reread text still has two keys.
    EXPECT_EQ(mdlINI::BuildSettingsText(dictionary), "database=/home/u/a.db\r\nProxyLogin=meinjected=1xy\r\n");

    SettingsDictionary reread;
    ASSERT_TRUE(mdlINI::ReadSettingsText(mdlINI::BuildSettingsText(dictionary), reread));
    EXPECT_EQ(reread.keys(), (QStringList{"database", "ProxyLogin"}));
}

TEST(SettingsText, ParsingCases)
{
    // The key is the text before the first '='; the value is the rest, untrimmed, and may hold
    // more '='. Lines without '=' or with an empty key, lines starting with '#', and later
    // duplicates in any case are skipped; only CR LF ends a line.
    const struct {
        const char *name;
        QString text;
        QStringList keys;
        QStringList values;
    } cases[] = {
        {"plain", "database=x\r\nLang=1\r\n", {"database", "Lang"}, {"x", "1"}},
        {"line without =", "database=\r\nnothing here\r\nLang=1", {"database", "Lang"}, {"", "1"}},
        {"leading =", "database=\r\n=5\r\n", {"database"}, {""}},
        {"second = kept", "database=\r\nProxyServer=a=b=\r\n", {"database", "ProxyServer"}, {"", "a=b="}},
        {"ends in =", "database=\r\nRecent=\r\n", {"database", "Recent"}, {"", ""}},
        {"nothing trimmed", "database= x \r\n", {"database"}, {" x "}},
        {"one-letter key", "database=\r\nk=v\r\n", {"database", "k"}, {"", "v"}},
        {"# comment", "#Lang=3\r\ndatabase=\r\n# x=y\r\n", {"database"}, {""}},
        {"first duplicate wins", "database=\r\nLang=1\r\nLANG=2\r\n", {"database", "Lang"}, {"", "1"}},
        {"empty lines", "\r\ndatabase=d\r\n\r\n\r\n", {"database"}, {"d"}},
        {"upper-case mark", "DATABASE=d\r\n", {"DATABASE"}, {"d"}},
        {"mark inside a value", "x=olddatabase=1\r\n", {"x"}, {"olddatabase=1"}},
        {"lone LF is not a break", "database=a\nb=c\r\n", {"database"}, {"a\nb=c"}},
        {"no mark: whole text ignored", "Lang=1\r\nfontsize=8\r\n", {}, {}},
    };
    for (const auto &c : cases) {
        SettingsDictionary dictionary;
        // The result is expected to be true exactly when entries were read.
        EXPECT_EQ(mdlINI::ReadSettingsText(c.text, dictionary), !c.keys.isEmpty()) << c.name;
        EXPECT_EQ(dictionary.keys(), c.keys) << c.name;
        QStringList values;
        for (const QString &key : dictionary.keys())
            values.append(dictionary.text(key));
        EXPECT_EQ(values, c.values) << c.name;
    }
}

TEST_F(SettingsTest, TenSetOptionsGiveOneWriteAfterTheDelay)
{
    store.setDeferredWriteDelay(50ms);
    QSignalSpy writes(&store, &SettingsStore::written);
    for (int i = 0; i < 10; ++i)
        mdlINI::SetOption("fontsize", 8 + i);
    EXPECT_TRUE(store.deferredWritePending());
    EXPECT_EQ(writes.count(), 0);

    ASSERT_TRUE(writes.wait(5000));
    EXPECT_FALSE(store.deferredWritePending());
    // Waits past the first write, so a second one would be counted if the ten calls had not been
    // folded into one.
    QTest::qWait(200);
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(SettingsTest, SaveStopsThePendingWrite)
{
    mdlINI::SetOption("Lang", 1);
    ASSERT_TRUE(store.deferredWritePending());
    // SaveSettings writes at once; its result is discarded because only the cancelled deferred
    // write is checked.
    static_cast<void>(mdlINI::SaveSettings());
    EXPECT_FALSE(store.deferredWritePending());
}

// Returns the permission bits with setuid, setgid and sticky (07777), or 0 when stat fails, so a
// missing path never matches 0600 or 0700.
mode_t accessMode(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// A settings store on a settings file in a fresh folder.
class SettingsFileTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The Korvanlet folder does not exist yet; loading the missing file gives empty settings
        // and ties the store to this path, where SaveSettings then writes.
        path = dir.filePath("Korvanlet/Korvanlet.ini");
        mdlINI::LoadSettings(path);
    }

    // The file decrypted in the current format, as text.
    QString fileText() const
    {
        QByteArray plain;
        // A file that does not decrypt in the current format gives an empty text, so it compares
        // as empty and carries no mark.
        if (!Crypto::DecryptFromFile(plain, Crypto::BuiltInPassPhrase(), path, true))
            return {};
        return Crypto::textFromUtf16le(plain);
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(SettingsFileTest, RoundTripKeepsOrderFirstSpellingAndValuesAsText)
{
    EXPECT_EQ(mdlINI::Settings().count(), 0) << "a missing file gives empty settings";
    mdlINI::AddSetting("database", "/home/u/notes.kvl");
    mdlINI::AddSetting("Autosave", 1);
    mdlINI::AddSetting("ProxyServer", "10.0.0.1=x");
    mdlINI::AddSetting("skin", true);
    mdlINI::AddSetting("HotDbl", 0.35);
    mdlINI::SetOption("AUTOSAVE", 0);
    mdlINI::SetOption("Search_AB12", "Пароль\tß");
    ASSERT_TRUE(mdlINI::SaveSettings());

    // The UTF-16LE bytes of a known key must not appear in the file.
    EXPECT_FALSE(TestSupport::readAll(path).contains(Crypto::utf16leBytes(u"database"))) << "the file is encrypted";
    EXPECT_EQ(fileText(), "database=/home/u/notes.kvl\r\nAutosave=0\r\nProxyServer=10.0.0.1=x\r\nskin=True\r\n"
                          "HotDbl=0.35\r\nSearch_AB12=Пароль\tß\r\n");
    // The file is open to its owner only, and so is the folder created for it.
    EXPECT_EQ(accessMode(path), 0600);
    EXPECT_EQ(accessMode(dir.filePath("Korvanlet")), 0700);

    SettingsStore reloaded;
    reloaded.load(path);
    EXPECT_EQ(reloaded.settings().keys(), (QStringList{"database", "Autosave", "ProxyServer", "skin", "HotDbl", "Search_AB12"}));
    // Reloaded values are texts: Autosave reads as "0", and "True" still converts to true.
    EXPECT_EQ(reloaded.settings().value("autosave"), QVariant("0"));
    EXPECT_TRUE(reloaded.settings().value("SKIN").toBool());
    EXPECT_EQ(reloaded.settings().value("search_ab12"), QVariant("Пароль\tß"));
}

TEST_F(SettingsFileTest, FilesThatAreNotSettingsAreIgnoredWhole)
{
    // Each of these loads to no entries: an empty file, ten bytes that are not a whole block, and
    // 64 bytes of one value.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", {}},
        {"not a multiple of the block size", "0123456789"},
        {"random bytes", QByteArray(64, '\x5A')},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(TestSupport::writeAll(path, c.bytes));
        mdlINI::LoadSettings(path);
        EXPECT_EQ(mdlINI::Settings().count(), 0) << c.name;
    }

    QByteArray unmarked = Crypto::utf16leBytes(u"Lang=1\r\nfontsize=12\r\n");
    ASSERT_TRUE(Crypto::EncryptToFile(unmarked, Crypto::BuiltInPassPhrase(), path));
    mdlINI::LoadSettings(path);
    EXPECT_EQ(mdlINI::Settings().count(), 0) << "a text without the database mark";

    // Accepted because of the DataBase mark; the comment line is skipped and Lang wins over the
    // later lang, so LANG reads "1".
    QByteArray marked = Crypto::utf16leBytes(u"# written by hand\r\nDataBase=\r\nLang=1\r\nlang=2\r\n");
    ASSERT_TRUE(Crypto::EncryptToFile(marked, Crypto::BuiltInPassPhrase(), path));
    mdlINI::LoadSettings(path);
    EXPECT_EQ(mdlINI::Settings().keys(), (QStringList{"DataBase", "Lang"}));
    EXPECT_EQ(mdlINI::Settings().text("LANG"), "1");
}

// A FIFO in the settings file's place is ignored without waiting for a writer.
TEST_F(SettingsFileTest, FifoIsIgnored)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Korvanlet")));
    ASSERT_TRUE(TestSupport::makeFifo(path));
    mdlINI::LoadSettings(path);
    EXPECT_EQ(mdlINI::Settings().count(), 0);
}

TEST_F(SettingsFileTest, OldFormatFileIsReadAndRewrittenInTheCurrentFormat)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(QFile::copy(TestSupport::dataPath("settings/old_format.ini"), path));
    mdlINI::LoadSettings(path);
    EXPECT_EQ(mdlINI::Settings().keys(), (QStringList{"database", "Autosave", "fontsize", "Lang"}));
    EXPECT_EQ(mdlINI::Settings().text("database"), "/home/user/Old Notes.kvl");
    // fileText reads only the current format, so the fixture gives no mark there, while
    // LoadSettings still read its four entries.
    EXPECT_FALSE(mdlINI::HasSettingsMark(fileText())) << "the fixture is not in the current format";

    mdlINI::AddSetting("HotKey", 81);
    ASSERT_TRUE(mdlINI::SaveSettings());
    // The save rewrites the file in the current format, with the new key last.
    EXPECT_EQ(fileText(), "database=/home/user/Old Notes.kvl\r\nAutosave=0\r\nfontsize=10\r\nLang=1\r\nHotKey=81\r\n");
}

TEST_F(SettingsFileTest, FailedWriteKeepsThePreviousFileAndTheEntries)
{
    mdlINI::AddSetting("database", "");
    ASSERT_TRUE(mdlINI::SaveSettings());
    const QByteArray before = TestSupport::readAll(path);

    // 4000 characters are at least 8000 bytes as UTF-16LE, well over the 1024-byte limit set
    // below, while the file saved above is much smaller.
    mdlINI::SetOption("Recent", QString(4000, QLatin1Char('x')));
    // Limit the size of any file this process writes, so that the new file cannot be written.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes an over-limit write fail with EFBIG instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const api::WriteResult written = mdlINI::SaveSettings();
    // Limit and handler are restored right after the save, before any check writes output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(written.reason, qt_error_string(EFBIG)) << "the system's reason comes with the failure";
    EXPECT_EQ(TestSupport::readAll(path), before);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"Korvanlet.ini"})
        << "no temporary file is left behind";
    ASSERT_TRUE(mdlINI::SaveSettings()) << "the entries are still there to be written";
    EXPECT_TRUE(fileText().endsWith("Recent=" + QString(4000, QLatin1Char('x')) + "\r\n"));
}

TEST_F(SettingsFileTest, DeferredWriteWritesTheFileOnce)
{
    store.setDeferredWriteDelay(20ms);
    QSignalSpy writes(&store, &SettingsStore::written);
    mdlINI::AddSetting("database", "");
    for (int i = 0; i < 10; ++i)
        mdlINI::SetOption("fontsize", 8 + i);
    // Nothing is written before the delay; the one write holds the last value, 8 + 9 = 17, and its
    // signal carries true.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(writes.wait(5000));
    EXPECT_EQ(writes.takeFirst().value(0).toBool(), true);
    EXPECT_EQ(fileText(), "database=\r\nfontsize=17\r\n");
}

TEST_F(SettingsFileTest, ResetDeletesTheFileAndEmptiesTheSettings)
{
    mdlINI::AddSetting("database", "/x");
    ASSERT_TRUE(mdlINI::SaveSettings());
    // Reset removes the file and the entries but keeps the store's file path.
    mdlINI::ResetSettings();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(mdlINI::Settings().count(), 0);
    EXPECT_EQ(store.file(), path);
}

TEST_F(SettingsFileTest, EmptySettingsWriteAnEmptyFileThatReadsAsMissing)
{
    ASSERT_TRUE(mdlINI::SaveSettings());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    mdlINI::LoadSettings(path);
    EXPECT_EQ(mdlINI::Settings().count(), 0);
}

TEST(SettingsFilePath, IsInTheProgramsFolderOfTheUserConfiguration)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // SettingsFile builds its path under XDG_CONFIG_HOME; the variable is set back right after the
    // call, before any check.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString file = mdlINI::SettingsFile();
    qputenv("XDG_CONFIG_HOME", previous);
    // Folder and file are named test_foundation in this test program, and the folder is created
    // with owner-only access.
    EXPECT_EQ(file, config.filePath("test_foundation/test_foundation.ini"));
    EXPECT_EQ(accessMode(config.filePath("test_foundation")), 0700);
}

} // namespace

// Every read and write of a setting names its key from foundation/SettingKeys.h, so that each key
// has one spelling.
TEST(SettingKeys, TheProgramNamesEveryKeyFromTheHeader)
{
    // Flags a call to GetOption, SetOption, AddSetting or a Settings() lookup or change whose
    // first argument opens with QStringLiteral, QLatin1String or a plain or u-prefixed string
    // literal; a key passed as a named constant does not match.
    static const QRegularExpression literal(QStringLiteral(
        R"re(\b(?:GetOption|SetOption|AddSetting|Settings\(\)\.(?:value|text|set|add|contains|remove))\s*\(\s*(?:QStringLiteral|QLatin1String|u?"))re"));
    for (const auto &[path, source] : TestSupport::programSources())
        EXPECT_FALSE(source.contains(literal)) << path.toStdString() << " spells a setting key of its own";
}
