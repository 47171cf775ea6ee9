#include "foundation/mdlINI.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Installs a fresh settings store for one test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { mdlINI::SetStore(&store); }
    void TearDown() override { mdlINI::SetStore(nullptr); }

    SettingsStore store;
};

TEST_F(SettingsTest, KeysDifferingInCaseAreOneEntryKeepingFirstSpellingAndOrder)
{
    mdlINI::AddSetting("database", "");
    mdlINI::AddSetting("Autosave", 1);
    mdlINI::AddSetting("fontsize", 8);
    mdlINI::SetOption("AutoSave", 0);
    mdlINI::AddSetting("AUTOSAVE", 5);

    EXPECT_EQ(mdlINI::Settings().keys(), (QStringList{"database", "Autosave", "fontsize"}));
    EXPECT_EQ(mdlINI::Settings().text("autosave"), "0");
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
    EXPECT_EQ(mdlINI::GetOption("slideout", 0).toInt(), 1);
    EXPECT_EQ(mdlINI::Settings().keys(), QStringList{"SlideOut"});
    EXPECT_FALSE(store.deferredWritePending()) << "reading registers a default but schedules no write";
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
    for (const auto &c : cases)
        EXPECT_EQ(SettingsDictionary::valueText(c.value), c.text) << c.value.typeName();
}

TEST(SettingsText, LineBreaksInValuesAreDropped)
{
    SettingsDictionary dictionary;
    dictionary.add("database", "/home/u/a.db");
    dictionary.add("ProxyLogin", "me\r\ninjected=1\rx\ny");
    EXPECT_EQ(mdlINI::BuildSettingsText(dictionary), "database=/home/u/a.db\r\nProxyLogin=meinjected=1xy\r\n");

    SettingsDictionary reread;
    ASSERT_TRUE(mdlINI::ReadSettingsText(mdlINI::BuildSettingsText(dictionary), reread));
    EXPECT_EQ(reread.keys(), (QStringList{"database", "ProxyLogin"}));
}

TEST(SettingsText, ParsingCases)
{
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
    QTest::qWait(200);
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(SettingsTest, SaveStopsThePendingWrite)
{
    mdlINI::SetOption("Lang", 1);
    ASSERT_TRUE(store.deferredWritePending());
    static_cast<void>(mdlINI::SaveSettings());
    EXPECT_FALSE(store.deferredWritePending());
}

} // namespace
