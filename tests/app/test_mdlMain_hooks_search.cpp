/*
 * Checks that AppDatabaseHooks::LoadSearches reads the open database's saved searches and refills
 * the search list on every call, and that CalcHistoryEmpty follows the calculator history.
 * CountingHooks replaces FillSearchList with a counter.
 */
#include "app/AppContext.h"
#include "app/mdlMain_hooks.h"
#include "app/mdlMain_searches.h"

#include "database/DatabaseState.h"
#include "foundation/Crypto.h"
#include "foundation/mdlINI.h"

#include <gtest/gtest.h>

namespace {

class CountingHooks : public AppDatabaseHooks {
public:
    void FillSearchList() override { ++fills; }
    int fills = 0;
};

TEST(AppDatabaseHooksSearch, OpeningLoadsTheDatabasesSearchesAndRefillsTheList)
{
    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    mdlMain::SearchState &searches = ctx->searches;
    db.MasterPassword = QStringLiteral("pw");
    db.header.DatabaseId = QStringLiteral("X1");
    // Saved searches are stored under "Search_" plus the database id, encrypted to hex with the
    // master password. Each search is followed by "|", and the trailing separator yields no empty
    // item.
    mdlINI::SetOption(QStringLiteral("Search_X1"), Crypto::EncryptToHex(QStringLiteral("bank|shop|"), db.MasterPassword));

    CountingHooks hooks;
    hooks.LoadSearches();
    EXPECT_EQ(searches.SearchHistory.items(), QList<QString>({"bank", "shop"}));
    EXPECT_EQ(hooks.fills, 1);

    // Another database without saved searches: the list is emptied all the same.
    db.header.DatabaseId = QStringLiteral("X2");
    hooks.LoadSearches();
    EXPECT_TRUE(searches.SearchHistory.isEmpty());
    EXPECT_EQ(hooks.fills, 2);

    EXPECT_TRUE(hooks.CalcHistoryEmpty());
    searches.CalcHistory = QStringLiteral("1+1\r\n=\r\n2~~~~~");
    EXPECT_FALSE(hooks.CalcHistoryEmpty());
}

} // namespace
