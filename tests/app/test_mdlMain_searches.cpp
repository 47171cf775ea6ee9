/*
 * Tests the saved search history. It checks which searches are worth keeping, how a repeated
 * search moves to the front, and how the history is stored per database in the settings under a
 * key built from the database id. That value is hex, encrypted under the master password, and
 * holds the twenty newest entries. LoadSearches reads it back, and a value that does not decrypt,
 * uses another pass phrase or lacks the bar separator yields an empty history. The bar-terminated
 * text format and the height of the search list are checked on their own.
 */
#include "app/mdlMain_searches.h"

#include "app/AppContext.h"
#include "database/DatabaseState.h"
#include "foundation/Crypto.h"
#include "foundation/mdlINI.h"
#include "tools/clsMath.h"

#include <gtest/gtest.h>

namespace {

using namespace mdlMain;

// Copies the keyed list's items in order, for comparing with a plain string list.
QStringList Items(const KeyedList<QString> &list)
{
    return QStringList(list.items());
}

// Builds a keyed list whose keys equal its items.
KeyedList<QString> ListOf(const QStringList &items)
{
    KeyedList<QString> list;
    for (const QString &item : items)
        list.add(item, item);
    return list;
}

class SavedSearchesTest : public testing::Test {
protected:
    void SetUp() override
    {
        database.MasterPassword = QStringLiteral("master secret");
        database.header.DatabaseId = QStringLiteral("DB42");
    }
    // Returns the stored history for database id DB42, or an empty string when the key is absent,
    // so an absent key and an empty value compare alike.
    QString stored() const
    {
        return store.settings().contains(QStringLiteral("Search_DB42"))
                   ? mdlINI::GetOption(QStringLiteral("Search_DB42"), QString()).toString()
                   : QString();
    }

    AppContextGuard ctx;
    SettingsStore &store = ctx->settings;
    DatabaseState &database = ctx->database;
    SearchState &searches = ctx->searches;
};

TEST_F(SavedSearchesTest, OnlySearchesThatFoundRecordsAreSaved)
{
    struct Case {
        const char *text;
        int found;
        bool saved;
    };
    // Only ordinary text that found records is worth saving. Surrounding spaces do not block it,
    // but zero results, blank or empty text, a calculator expression such as 2+3, and text
    // containing the bar separator are refused.
    const Case cases[] = {
        {"bank", 3, true}, {"  bank  ", 1, true}, {"nothing", 0, false}, {"   ", 5, false},
        {"", 5, false},    {"2+3", 4, false},     {"a|b", 2, false},
    };
    for (const Case &c : cases) {
        // A fresh calculator per case, built with '.' as its decimal separator, so no case depends
        // on another's state.
        clsMath calculator(QLatin1Char('.'));
        EXPECT_EQ(IsSearchWorthSaving(QString::fromUtf8(c.text), c.found, calculator), c.saved) << c.text;
    }
    // A refused search leaves both the settings value and the in-memory history untouched.
    EXPECT_FALSE(SaveSearch(QStringLiteral("2+3"), 4));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(searches.SearchHistory.isEmpty());
}

TEST_F(SavedSearchesTest, RepeatedSearchMovesToTheFrontInItsNewSpelling)
{
    ASSERT_TRUE(SaveSearch(QStringLiteral("foo"), 1));
    ASSERT_TRUE(SaveSearch(QStringLiteral("bar"), 1));
    // Repeats match without regard to case: Foo replaces foo in place of its old spelling and
    // moves ahead of bar.
    ASSERT_TRUE(SaveSearch(QStringLiteral("Foo"), 2));
    EXPECT_EQ(Items(searches.SearchHistory), QStringList({"Foo", "bar"}));
}

TEST_F(SavedSearchesTest, StoredUnderTheMasterPasswordWithTheTwentyNewest)
{
    for (int i = 1; i <= 25; ++i)
        ASSERT_TRUE(SaveSearch(QStringLiteral("word%1").arg(i), 1));
    EXPECT_EQ(searches.SearchHistory.count(), 25); // memory keeps every search

    const QString hex = stored();
    ASSERT_FALSE(hex.isEmpty());
    EXPECT_EQ(hex, hex.toUpper());
    // The built-in pass phrase must not reveal the entries: it either fails to decrypt or yields
    // text without any entry.
    EXPECT_TRUE(Crypto::DecryptFromHex(hex, Crypto::BuiltInPassPhrase(), true).isEmpty()
                || !Crypto::DecryptFromHex(hex, Crypto::BuiltInPassPhrase(), true).contains(QStringLiteral("word")));
    const QString plain = Crypto::DecryptFromHex(hex, database.MasterPassword, true);
    QString expected;
    // Expected text runs from word25 down to word6, each followed by a bar: 25 − 6 + 1 = 20
    // entries, newest first.
    for (int i = 25; i >= 6; --i)
        expected += QStringLiteral("word%1|").arg(i);
    EXPECT_EQ(plain, expected);

    // A fresh load of the same database gets the stored twenty back, newest first.
    searches.SearchHistory.clear();
    LoadSearches();
    ASSERT_EQ(searches.SearchHistory.count(), 20);
    EXPECT_EQ(searches.SearchHistory.at(0), QStringLiteral("word25"));
    EXPECT_EQ(searches.SearchHistory.at(19), QStringLiteral("word6"));
}

TEST_F(SavedSearchesTest, HistoriesAreKeptPerDatabase)
{
    ASSERT_TRUE(SaveSearch(QStringLiteral("first db"), 1));
    database.header.DatabaseId = QStringLiteral("OTHER");
    database.MasterPassword = QStringLiteral("other password");
    LoadSearches();
    // The other database has nothing stored yet, so its history loads empty rather than carrying
    // the first one's entries.
    EXPECT_TRUE(searches.SearchHistory.isEmpty());
    ASSERT_TRUE(SaveSearch(QStringLiteral("second db"), 1));

    database.header.DatabaseId = QStringLiteral("DB42");
    database.MasterPassword = QStringLiteral("master secret");
    LoadSearches();
    // Only "first db" comes back, which shows the second database's search went under its own key.
    EXPECT_EQ(Items(searches.SearchHistory), QStringList({"first db"}));
}

TEST_F(SavedSearchesTest, UnreadableOrForeignHistoryLoadsEmpty)
{
    const QStringList values = {
        // the older form under the built-in pass phrase
        Crypto::EncryptToHex(QStringLiteral("bank|card|"), Crypto::BuiltInPassPhrase()),
        QStringLiteral("not hex at all"),
        QStringLiteral("ABCD"),
        Crypto::EncryptToHex(QStringLiteral("no separator"), QStringLiteral("master secret")),
    };
    for (const QString &value : values) {
        mdlINI::SetOption(QStringLiteral("Search_DB42"), value);
        // A stale entry before each load shows that LoadSearches clears the list instead of only
        // adding to it.
        searches.SearchHistory.add(QStringLiteral("_old"), QStringLiteral("old"));
        LoadSearches();
        EXPECT_TRUE(searches.SearchHistory.isEmpty()) << value.toStdString();
    }

    // Locked: nothing is read, nothing is stored.
    database.MasterPassword.clear();
    LoadSearches();
    EXPECT_TRUE(searches.SearchHistory.isEmpty());
    mdlINI::SetOption(QStringLiteral("Search_DB42"), QString());
    // While locked, SaveSearch still returns true for a search worth saving, yet the stored value
    // stays empty.
    EXPECT_TRUE(SaveSearch(QStringLiteral("bank"), 1));
    EXPECT_TRUE(stored().isEmpty());
}

TEST(SearchHistoryTextTest, ReadSkipsEmptyPartsAndRepeats)
{
    KeyedList<QString> history;
    // Empty parts are skipped, and repeats are dropped without regard to case, keeping the first
    // spelling: b after B goes, as does the second a.
    ReadSearchHistoryText(QStringLiteral("a||B|b|c|a|"), history);
    EXPECT_EQ(Items(history), QStringList({"a", "B", "c"}));

    KeyedList<QString> other;
    // Text with no bar, a control character or an unpaired surrogate is rejected as a whole.
    for (const char16_t *text : {u"no bar", u"ctrl\u0001|", u"\xD800x|", u"x\xDC00|"}) {
        ReadSearchHistoryText(QString::fromUtf16(text), other);
        EXPECT_TRUE(other.isEmpty());
    }

    KeyedList<QString> withEmpty = ListOf({"one", "two"});
    withEmpty.add(QStringLiteral("_"), QString());
    withEmpty.add(QStringLiteral("_x"), QStringLiteral("three"));
    // An empty item is left out when writing; every kept item is followed by a bar.
    EXPECT_EQ(SearchHistoryText(withEmpty), QStringLiteral("one|two|three|"));
    EXPECT_EQ(SearchHistoryText({}), QString());
}

// Capped, the list holds whole rows only.
TEST(SearchListTest, HeightIsCappedAtWholeRows)
{
    const struct {
        int rowHeight;
        qsizetype rows;
        int height;
    } cases[] = {{20, 0, 4}, {20, 5, 104}, {20, 6, 124}, {20, 7, 124}, {20, 500, 124}, {30, 500, 124}, {43, 500, 133}};
    for (const auto &c : cases)
        EXPECT_EQ(SearchListHeight(c.rowHeight, c.rows), c.height) << c.rowHeight << " x " << c.rows;
    EXPECT_EQ(SearchListMaxHeight, 133);
}

} // namespace
