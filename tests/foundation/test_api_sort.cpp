/*
 * Tests the sorting helpers: case-insensitive text sorting, sorting values by a key, and sorting
 * dates. They check the exact order of equal keys, which follows the quicksort's swaps and not the
 * input order. Explicit index ranges sort only that slice, and invalid ranges change nothing.
 */
#include "foundation/api_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Rows are sorted by key, and the id letter shows where each row ended up.
struct Row {
    int key;
    char id;
};

QString ids(const std::vector<Row> &rows)
{
    QString out;
    for (const Row &row : rows)
        out += QLatin1Char(row.id);
    return out;
}

TEST(ApiSort, SortTextIgnoresCaseAndComparesCodeUnits)
{
    QStringList texts{"b", "A", "c"};
    api::SortText(texts);
    EXPECT_EQ(texts, (QStringList{"A", "b", "c"}));

    // After lower-casing, code units are compared, so digits come before '_', then letters, then
    // 'Ä' (U+00E4). "10" comes before "9".
    QStringList mixed{"beta", "Zeta", "alpha", "_x", "Ärger", "zeta2", "10", "9"};
    api::SortText(mixed);
    EXPECT_EQ(mixed, (QStringList{"10", "9", "_x", "alpha", "beta", "Zeta", "zeta2", "Ärger"}));
}

TEST(ApiSort, SortTextOrdersEqualTextsAsLowerCasingAtEveryComparisonDid)
{
    // Many texts that are equal without case: which spelling comes first is the quicksort's.
    const QStringList words{"ab", "Ab", "aB", "AB", "b", "B", "\u00e9", "\u00c9", "", "z1", "Z1"};
    QStringList texts;
    quint32 seed = 7;
    for (int i = 0; i < 400; ++i) {
        // A fixed linear congruential sequence, so the 400 picks are the same on every run.
        seed = seed * 1103515245u + 12345u;
        texts.append(words[static_cast<qsizetype>((seed >> 16) % static_cast<quint32>(words.size()))]);
    }
    // A range of -1, -1 means the whole list. SortText must match hoareSort keyed on toLower,
    // including where equal texts end up.
    for (const auto &[low, high] : {std::pair<qsizetype, qsizetype>{-1, -1}, {10, 250}, {0, 399}, {398, 399}}) {
        QStringList expected = texts;
        api::hoareSort(expected, low, high, [](const QString &text) { return text.toLower(); });
        QStringList sorted = texts;
        api::SortText(sorted, low, high);
        EXPECT_EQ(sorted, expected) << low << ".." << high;
    }
}

TEST(ApiSort, EqualKeysComeOutInTheQuicksortOrder)
{
    // Worked by hand: pivot 2 swaps (0,4) and (2,3); the left part 0..2 with pivot 1 swaps (0,2);
    // the right part 3..4 with pivot 2 swaps (3,4).
    std::vector<Row> rows{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}};
    api::SortValues(rows, [](const Row &row) { return row.key; });
    EXPECT_EQ(ids(rows), QStringLiteral("dbeac"));
}

TEST(ApiSort, ExplicitRangeTouchesNothingElse)
{
    std::vector<Row> rows;
    // The keys run from 9 down to 0, so sorting 3 to 7 reverses only the middle five ids.
    for (int k = 0; k < 10; ++k)
        rows.push_back({9 - k, static_cast<char>('a' + k)});
    api::SortValues(rows, [](const Row &row) { return row.key; }, 3, 7);
    EXPECT_EQ(ids(rows), QStringLiteral("abchgfedij"));
}

TEST(ApiSort, EmptyAndInvalidRangesAreLeftAlone)
{
    QStringList empty;
    api::SortText(empty);
    EXPECT_TRUE(empty.isEmpty());
    QStringList texts{"c", "b", "a"};
    // A high index past the end, a negative low index, and low above high each leave the list
    // unchanged.
    api::SortText(texts, 1, 5);
    api::SortText(texts, -1, 2);
    api::SortText(texts, 2, 1);
    EXPECT_EQ(texts, (QStringList{"c", "b", "a"}));
}

TEST(ApiSort, SortDatesCountsNonDatesAsZero)
{
    struct Dated {
        double date;
        char id;
    };
    // NaN and 1e308 both count as 0, while -1.0 stays below them, which gives c first.
    std::vector<Dated> rows{{45306.5, 'a'}, {std::nan(""), 'b'}, {-1.0, 'c'}, {1e308, 'd'}, {0.25, 'e'}};
    api::SortDates(rows, [](const Dated &row) { return row.date; });
    QString order;
    for (const Dated &row : rows)
        order += QLatin1Char(row.id);
    // b and d are both 0: their order is the algorithm's.
    EXPECT_EQ(order, QStringLiteral("cdbea"));
}

TEST(ApiSort, LargeInputsSortCorrectly)
{
    std::vector<Row> rows;
    for (int k = 0; k < 20000; ++k)
        rows.push_back({(k * 7919) % 1000, 'x'});
    std::vector<Row> sorted = rows;
    api::SortValues(sorted, [](const Row &row) { return row.key; });
    for (size_t k = 1; k < sorted.size(); ++k)
        ASSERT_LE(sorted[k - 1].key, sorted[k].key) << k;
    std::vector<Row> ascending(5000, Row{1, 'y'});
    for (int k = 0; k < 5000; ++k)
        ascending[static_cast<size_t>(k)].key = k;
    api::SortValues(ascending, [](const Row &row) { return row.key; });
    EXPECT_EQ(ascending.front().key, 0);
    EXPECT_EQ(ascending.back().key, 4999);
}

} // namespace
