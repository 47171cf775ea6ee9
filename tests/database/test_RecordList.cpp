/*
 * Tests KeyedList and the RecordList helpers with GoogleTest. A typed test drives both KeyedList
 * stores through a seeded random run of adds, removals and look-ups, checked against a plain
 * vector model. The RecordList tests fill Records directly with strings of the form body, TAB,
 * stamp, where a leading NUL character marks a record as deleted. They then check text and
 * deleted-flag extraction, dates read from the stamp, neighbour look-up in ShownRecordNumbers, and
 * moves that leave vacant slots and retarget events. Tests that change the default QLocale restore
 * it before they end.
 */
#include "database/KeyedList.h"
#include "database/RecordList.h"
#include "database/clsEvent.h"
#include "foundation/VbDate.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

// Lets GoogleTest print a RecordIndex in failure messages by its value.
void PrintTo(const RecordIndex &index, std::ostream *os)
{
    *os << "index " << index.value();
}

namespace {

// Fixed text placed after the TAB in built records; the tests compare only the part before the
// TAB, so its content does not matter.
const QString Stamp = QStringLiteral("\x01\x02\x03\x04");

// Builds a stored record: record("a") is "a", a TAB and Stamp, and GetRecordText gives back "a".
QString record(const QString &body)
{
    return body + QLatin1Char('\t') + Stamp;
}

// Turns plain ints into RecordIndex values, to compare with RecOrder.items() or to fill
// ShownRecordNumbers.
QList<RecordIndex> indexes(std::initializer_list<int> values)
{
    QList<RecordIndex> list;
    for (const int v : values)
        list.append(RecordIndex(v));
    return list;
}

TEST(KeyedListTest, KeysIgnoreCaseAndTheFirstSpellingStays)
{
    KeyedList<QString> list;
    EXPECT_TRUE(list.add(QStringLiteral("_Home"), QStringLiteral("Home")));
    // "_HOME" folds to the same key as "_Home", so add returns false and the item "Home" is kept.
    EXPECT_FALSE(list.add(QStringLiteral("_HOME"), QStringLiteral("HOME")));
    EXPECT_TRUE(list.add(QStringLiteral("_Страна"), QStringLiteral("Страна")));
    // Case folding also covers Cyrillic letters.
    EXPECT_FALSE(list.add(QStringLiteral("_страна"), QStringLiteral("страна")));
    EXPECT_TRUE(list.addFirst(QStringLiteral("_work"), QStringLiteral("work")));
    EXPECT_EQ(list.items(), (QStringList{QStringLiteral("work"), QStringLiteral("Home"),
                                         QStringLiteral("Страна")}));
    EXPECT_TRUE(list.contains(QStringLiteral("_hOmE")));

    // The second remove of the same key finds nothing and returns false.
    EXPECT_TRUE(list.remove(QStringLiteral("_home")));
    EXPECT_FALSE(list.remove(QStringLiteral("_home")));
    EXPECT_FALSE(list.contains(QStringLiteral("_Home")));
    // A removed key may be used again, now with the new spelling.
    EXPECT_TRUE(list.add(QStringLiteral("_HOME"), QStringLiteral("HOME")));
    EXPECT_EQ(list.items(), (QStringList{QStringLiteral("work"), QStringLiteral("Страна"),
                                         QStringLiteral("HOME")}));
}

// These overloads let the typed test compare either store's items as a QStringList.
QStringList texts(const QStringList &items)
{
    return items;
}

QStringList texts(const TextList &items)
{
    return items.toList();
}

// Texts held as strings and in one buffer.
template <typename List>
class KeyedTextListTest : public testing::Test {};
using TextStores = testing::Types<KeyedList<QString>, KeyedList<QString, TextList>>;
TYPED_TEST_SUITE(KeyedTextListTest, TextStores);

// The list against a plain model (folded key and item per position, found by a walk), through
// a long run of adds, adds in front, removals and look-ups. The keys mix those read from their
// items (one character and the item in ASCII) with those kept apart: another text than the item,
// letters beyond ASCII, long keys whose removal leaves the key buffer mostly unused, the empty key.
TYPED_TEST(KeyedTextListTest, KeepsWhatAPlainListKeepsThroughManyChanges)
{
    // One model position: the case-folded key used for look-ups, and the item the list should hold
    // there.
    struct Entry {
        QString folded;
        QString item;
    };
    // n % 5 picks the kind of key. For example, n = 6 gives "kTAG5.example", which folds
    // differently from key 5, "_Tag5.example". Every n ending in 4 gives the same empty key.
    const auto keyFor = [](int n) {
        switch (n % 5) {
        case 0:
            return QStringLiteral("_Tag%1.example").arg(n);
        case 1:
            // The text of the key before, under another first character.
            return QStringLiteral("kTAG%1.example").arg(n - 1);
        case 2:
            return QStringLiteral("_Страна%1").arg(n);
        case 3:
            return QStringLiteral("k%1").arg(n) + QString(120, u'x');
        default:
            return n % 10 == 4 ? QString() : QStringLiteral("_%1").arg(n);
        }
    };
    // Items equal their key but the first character, in another case, or differ from it.
    const auto itemFor = [](const QString &key, int n, int spelling) {
        if (n % 7 == 6)
            return QStringLiteral("other %1").arg(n);
        const QString rest = key.mid(1);
        return spelling % 2 ? rest.toUpper() : rest;
    };
    TypeParam list;
    std::vector<Entry> model;
    // A linear walk comparing case-folded keys; this is the model's definition of two equal keys.
    const auto find = [&model](const QString &key) {
        const QString folded = key.toCaseFolded();
        return std::find_if(model.begin(), model.end(), [&folded](const Entry &e) { return e.folded == folded; });
    };
    // A linear congruential generator with a fixed seed, so every run repeats the same steps.
    // next(below) drops the low 8 bits before taking the remainder.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return int((seed >> 8) % below);
    };
    int removedFound = 0;
    // A copy of the items taken at the last check, and what they were: changes since leave it.
    auto copy = list.items();
    QStringList copied;
    for (int step = 0; step < 6000; ++step) {
        const int n = next(400);
        const int spelling = next(4);
        QString key = keyFor(n);
        // Spellings 2 and 3 send the same key in upper case. The item still comes from the
        // unchanged key.
        if (spelling >= 2)
            key = key.toUpper();
        const QString item = itemFor(keyFor(n), n, spelling);
        // Adds at the end take half of the steps, adds in front and removals a quarter each.
        switch (next(4)) {
        case 0:
        case 1: {
            // add must return true only for a key not yet held, and the model appends only in that
            // case.
            const bool fresh = find(key) == model.end();
            ASSERT_EQ(list.add(key, item), fresh) << step;
            if (fresh)
                model.push_back({key.toCaseFolded(), item});
            break;
        }
        case 2: {
            const bool fresh = find(key) == model.end();
            ASSERT_EQ(list.addFirst(key, item), fresh) << step;
            if (fresh)
                model.insert(model.begin(), {key.toCaseFolded(), item});
            break;
        }
        default: {
            const auto held = find(key);
            ASSERT_EQ(list.remove(key), held != model.end()) << step;
            if (held != model.end()) {
                model.erase(held);
                ++removedFound;
            }
        }
        }
        ASSERT_EQ(list.count(), qsizetype(model.size())) << step;
        // On every 97th step, starting at step 0, the test squeezes the list and compares it in
        // full. It also checks the old snapshot, takes a new one, and probes all 400 keys in lower
        // case.
        if (step % 97 == 0) {
            list.squeeze();
            QStringList items;
            for (const Entry &e : model)
                items.append(e.item);
            ASSERT_EQ(texts(list.items()), items) << step;
            for (qsizetype i = 0; i < list.count(); ++i)
                ASSERT_EQ(list.at(i), items.at(i)) << step << " " << i;
            ASSERT_EQ(texts(copy), copied) << step;
            copy = list.items();
            copied = items;
            for (int k = 0; k < 400; ++k)
                ASSERT_EQ(list.contains(keyFor(k).toLower()), find(keyFor(k)) != model.end()) << step << " " << k;
        }
    }
    // The run took many keys out, enough to write the key buffer anew more than once.
    EXPECT_GT(removedFound, 1000);
    QStringList items;
    for (const Entry &e : model)
        items.append(e.item);
    EXPECT_EQ(texts(list.items()), items);
    // After clear, the list is empty and a key used before can be added again.
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.contains(keyFor(0)));
    EXPECT_TRUE(list.add(keyFor(0), QStringLiteral("again")));
}

TEST(DisplayOrderTest, KeysAreKAndTheDecimalIndex)
{
    // The key is "k" followed by the decimal index. fromNumber is one-based: number 13 is index
    // 12.
    EXPECT_EQ(DisplayOrder::key(RecordIndex(12)), QStringLiteral("k12"));
    EXPECT_EQ(DisplayOrder::key(RecordIndex(0)), QStringLiteral("k0"));
    EXPECT_EQ(RecordIndex::fromNumber(13), RecordIndex(12));
    EXPECT_EQ(RecordIndex(12).number(), 13);
}

TEST(RecordListTest, MoveKeyToTop)
{
    RecordList list;
    // On an empty RecOrder, the index is added and Modified is set.
    list.MoveKeyToTop(RecordIndex(4));
    EXPECT_EQ(list.RecOrder.items(), indexes({4}));
    EXPECT_TRUE(list.Modified);

    EXPECT_FALSE(list.RecOrder.add(RecordIndex(4)));
    list.RecOrder.add(RecordIndex(7));
    list.RecOrder.add(RecordIndex(2));
    // Index 2 moves from last to first: {4, 7, 2} becomes {2, 4, 7}.
    list.MoveKeyToTop(RecordIndex(2));
    EXPECT_EQ(list.RecOrder.items(), indexes({2, 4, 7}));

    // Already on top: the order stays, the change flag is set all the same.
    list.Modified = false;
    list.MoveKeyToTop(RecordIndex(2));
    EXPECT_EQ(list.RecOrder.items(), indexes({2, 4, 7}));
    EXPECT_TRUE(list.Modified);
}

TEST(RecordListTest, GetRecordTextAndItsDeletedFlag)
{
    RecordList list;
    list.Records = {record(QStringLiteral("live\r\nbody")),
                    QString(QChar(u'\0')) + record(QStringLiteral("gone")),
                    QString(),
                    QStringLiteral("no tab here"),
                    QString(QChar(u'\0')),
                    record(QString())};
    // flag is both input and output. Only row 1, a deleted record with a TAB, turns it to true.
    // Row 4, a bare mark, counts as deleted but leaves the flag and the text alone.
    const struct {
        int index;
        bool flagBefore;
        const char16_t *body;
        bool flagAfter;
        bool deleted;
    } cases[] = {
        {0, false, u"live\r\nbody", false, false},
        {0, true, u"live\r\nbody", true, false}, // a live record leaves the flag alone
        {1, false, u"gone", true, true},
        {2, false, u"", false, false},           // vacant slot
        {3, false, u"", false, false},           // no TAB: no body
        {4, false, u"", false, true},            // a bare mark and no TAB
        {5, false, u"", false, false},
        {6, false, u"", false, false},           // outside the list
        {-1, false, u"", false, false},
    };
    for (const auto &c : cases) {
        bool flag = c.flagBefore;
        EXPECT_EQ(list.GetRecordText(RecordIndex(c.index), flag), QString::fromUtf16(c.body))
            << c.index;
        EXPECT_EQ(flag, c.flagAfter) << c.index;
        EXPECT_EQ(list.IsRecordDeleted(RecordIndex(c.index)), c.deleted) << c.index;
    }
}

TEST(RecordListTest, RecordDateFromTheStampAfterTheFirstTab)
{
    const QLocale saved;
    // A German default locale gives the dd.MM.yyyy form checked at 258. Only EXPECTs follow, so
    // the restore at 265 always runs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double when = VbDate::fromDateTime(QDate(2026, 5, 4), QTime(13, 7, 9));
    RecordList list;
    // Rows: a valid stamp, a NaN date stamp, an empty stamp, a vacant slot. Index 4 lies past the
    // end.
    list.Records = {QStringLiteral("a\t") + VbDate::DateToStamp(when),
                    QStringLiteral("x\t") + VbDate::DateToStamp(std::numeric_limits<double>::quiet_NaN()),
                    QStringLiteral("y\t"),
                    QString()};
    EXPECT_DOUBLE_EQ(list.GetRecordDate(RecordIndex(0)), when);
    EXPECT_EQ(list.GetRecordDateText(RecordIndex(0)), QStringLiteral("04.05.2026 13:07:09"));
    // A NaN stamp, an empty stamp, a vacant slot and an index outside the list each read as date
    // 0.0.
    EXPECT_EQ(list.GetRecordDate(RecordIndex(1)), 0.0);
    EXPECT_EQ(list.GetRecordDate(RecordIndex(2)), 0.0);
    EXPECT_EQ(list.GetRecordDate(RecordIndex(3)), 0.0);
    EXPECT_TRUE(list.GetRecordDateText(RecordIndex(3)).isEmpty());
    EXPECT_EQ(list.GetRecordDate(RecordIndex(4)), 0.0);
    EXPECT_TRUE(list.GetRecordDateText(RecordIndex(4)).isEmpty());
    QLocale::setDefault(saved);
}

TEST(RecordListTest, IndexInListGivesTheNeighbour)
{
    RecordList list;
    list.ShownRecordNumbers = indexes({5, 0, 9});
    const struct {
        int index;
        std::optional<int> neighbour;
    } cases[] = {{5, 0}, {0, 9}, {9, 0}, {3, std::nullopt}};
    for (const auto &c : cases) {
        const auto n = list.IndexInList(RecordIndex(c.index));
        EXPECT_EQ(n.has_value(), c.neighbour.has_value()) << c.index;
        if (n && c.neighbour) {
            EXPECT_EQ(n->value(), *c.neighbour) << c.index;
        }
    }
    list.ShownRecordNumbers = indexes({4});
    // A single shown entry has no neighbour.
    EXPECT_FALSE(list.IndexInList(RecordIndex(4)).has_value());
    list.ShownRecordNumbers.clear();
    EXPECT_FALSE(list.IndexInList(RecordIndex(0)).has_value());
}

TEST(RecordListTest, MoveRecordToNewIndexLeavesAVacantSlot)
{
    RecordList list;
    list.Records = {record(QStringLiteral("a")), record(QStringLiteral("b")),
                    record(QStringLiteral("c"))};
    list.RecOrder.add(RecordIndex(2));
    list.RecOrder.add(RecordIndex(0));
    // Both events pointing at index 2 must follow the record. The event at index 1 must stay.
    QList<clsEvent> events(3);
    events[0].DataId = RecordIndex(2);
    events[1].DataId = RecordIndex(1);
    events[2].DataId = RecordIndex(2);

    // fromNumber(3) is index 2, record "c". It moves to a new slot at the end, index 3, and slot 2
    // is emptied.
    const auto moved = list.MoveRecordToNewIndex(RecordIndex::fromNumber(3), events);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(*moved, RecordIndex(3));
    ASSERT_EQ(list.Records.size(), 4);
    EXPECT_TRUE(list.Records.at(2).isEmpty());
    EXPECT_EQ(list.GetRecordText(RecordIndex(3)), QStringLiteral("c"));
    EXPECT_EQ(events[0].DataId, RecordIndex(3));
    EXPECT_EQ(events[1].DataId, RecordIndex(1));
    EXPECT_EQ(events[2].DataId, RecordIndex(3));
    // The old key stays and points at the vacant slot.
    EXPECT_EQ(list.RecOrder.items(), indexes({3, 2, 0}));
    EXPECT_TRUE(list.Modified);

    // Moving a record out of the middle leaves a second vacant slot.
    ASSERT_TRUE(list.MoveRecordToNewIndex(RecordIndex(0), events).has_value());
    // Record "a" moves from index 0 to the new end slot 4, and slot 0 becomes vacant.
    EXPECT_EQ(list.Records, (QStringList{QString(), record(QStringLiteral("b")), QString(),
                                         record(QStringLiteral("c")), record(QStringLiteral("a"))}));
    EXPECT_EQ(list.RecOrder.items(), indexes({4, 3, 2, 0}));

    // Number 0 is index -1, 6 is index 5 (past the five records) and -3 is index -4. Each fails
    // without growing Records or setting Modified.
    for (const int number : {0, 6, -3}) {
        list.Modified = false;
        EXPECT_FALSE(list.MoveRecordToNewIndex(RecordIndex::fromNumber(number), events)) << number;
        EXPECT_EQ(list.Records.size(), 5);
        EXPECT_FALSE(list.Modified);
    }
}

} // namespace
