#include "database/TextPool.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Texts keep their numbers, in the order first met, through the growth of the table; case and
// length tell texts apart; a cleared pool holds nothing.
TEST(TextPoolTest, NumbersTextsOnceThroughGrowth)
{
    TextPool pool;
    QStringList texts{QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a "),
                      QStringLiteral("\u00e4"), QString(300, u'x')};
    for (int i = 0; i < 2000; ++i)
        texts.append(QStringLiteral("user%1").arg(i));
    for (int i = 0; i < texts.size(); ++i) {
        const auto [id, added] = pool.intern(texts[i]);
        EXPECT_EQ(id, i) << texts[i].toStdString();
        EXPECT_TRUE(added) << texts[i].toStdString();
    }
    int checked = 0;
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(pool.intern(texts[i]), std::make_pair(i, false));
        EXPECT_EQ(pool.find(texts[i]), i);
        EXPECT_EQ(pool.view(i), texts[i]);
        ++checked;
    }
    EXPECT_EQ(checked, 2006);
    EXPECT_EQ(pool.count(), 2006);
    EXPECT_EQ(pool.find(u"user2000"), -1);
    EXPECT_EQ(pool.find(u"B"), -1);

    pool.clear();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.find(u"a"), -1);
    pool.reserve(10, 100);
    EXPECT_EQ(pool.intern(u"a"), std::make_pair(0, true));
}

// Two texts whose hashes agree in all 32 bits ("gwzx" and "16cd" under FNV-1a over the code
// units) are still two texts.
TEST(TextPoolTest, TextsOfTheSameHashKeepTheirOwnNumbers)
{
    TextPool pool;
    EXPECT_EQ(pool.intern(u"gwzx"), std::make_pair(0, true));
    EXPECT_EQ(pool.find(u"16cd"), -1);
    EXPECT_EQ(pool.intern(u"16cd"), std::make_pair(1, true));
    EXPECT_EQ(pool.find(u"gwzx"), 0);
    EXPECT_EQ(pool.view(1), u"16cd");
}

// A pool reserved for far more than it came to hold and then squeezed still numbers every text
// as before, finds none it does not hold, and goes on growing.
TEST(TextPoolTest, SqueezedPoolKeepsItsTextsAndGrows)
{
    TextPool pool;
    pool.reserve(100000, 800000);
    QStringList texts;
    for (int i = 0; i < 500; ++i)
        texts.append(QStringLiteral("value%1").arg(i));
    for (const QString &text : std::as_const(texts))
        static_cast<void>(pool.intern(text));
    pool.squeeze();
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(pool.find(texts[i]), i);
        EXPECT_EQ(pool.view(i), texts[i]);
    }
    EXPECT_EQ(pool.find(u"value500"), -1);
    for (int i = 500; i < 3000; ++i)
        EXPECT_EQ(pool.intern(QStringLiteral("value%1").arg(i)), std::make_pair(i, true));
    EXPECT_EQ(pool.find(u"value0"), 0);
    EXPECT_EQ(pool.find(u"value2999"), 2999);
}

} // namespace
