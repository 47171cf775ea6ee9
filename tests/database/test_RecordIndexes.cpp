/*
 * Tests for RecordIndexes, the tag, parameter, site and reminder lists built from the records of a
 * RecordList, plus ParamValueList on its own. Most tests append records as body, TAB and Stamp
 * through the fixture, index them with the IndexRecord* calls and compare the lists' items, keys
 * and order. Re-indexing tests change a record's text in place and call ForgetRecord before
 * indexing it again, so that what the earlier text gave is taken back first. The fixture sets a US
 * English default locale so that dates such as 3/15/2027 read as month/day, and restores the
 * earlier default afterwards.
 */
#include "database/RecordIndexes.h"
#include "database/RecordList.h"
#include "foundation/VbDate.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Put after the TAB that ends each test body; the tag test below expects nothing after that TAB to
// be indexed.
const QString Stamp = QStringLiteral("\x01\x02\x03\x04");

class RecordIndexesTest : public ::testing::Test {
protected:
    // US English makes the event dates in these tests read month first; tests that switch locale
    // rely on TearDown to put back the saved one.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_saved); }

    // Appends a live record with this body.
    RecordIndex add(const QString &body) { return records.append(body + QLatin1Char('\t') + Stamp); }

    // Fresh for each test, since gtest builds a new fixture per test; the loops below that need a
    // clean state reset or rebuild them.
    RecordList records;
    RecordIndexes indexes;

private:
    // Default-constructed before SetUp runs, so it holds the default locale from before the test
    // and TearDown can restore it.
    QLocale m_saved;
};

// Copies the pairs one by one through at() into a QList so that a whole list can be compared with
// EXPECT_EQ.
QList<ParamPair> pairsOf(const ParamValueList &values)
{
    QList<ParamPair> pairs;
    for (qsizetype i = 0; i < values.size(); ++i)
        pairs.append(values.at(i));
    return pairs;
}

// Turns UTF-16 literals, including non-Latin text, into a QStringList for expected values.
QStringList list(std::initializer_list<const char16_t *> texts)
{
    QStringList result;
    for (const char16_t *t : texts)
        result.append(QString::fromUtf16(t));
    return result;
}

// Each tag is kept once, in the spelling it was first met; the tag lookup by key ignores case.
TEST_F(RecordIndexesTest, TagsIgnoreCaseAndDuplicates)
{
    // "Home, work ,, Home" gives Home and work: the empty piece between the commas is skipped and
    // the second Home is a duplicate.
    indexes.IndexRecordTags(records, add(QStringLiteral("Shop\r\nTags: Home, work ,, Home")));
    indexes.IndexRecordTags(records, add(QStringLiteral("Bank\r\ntags: home")));
    // The tags: marker is found case-blind even inside "mytags:", so x becomes a tag; "Work"
    // repeats work and adds nothing, while "Car" is trimmed.
    indexes.IndexRecordTags(records, add(QStringLiteral("Note\r\nsee mytags: x\r\nTAGS:Work,  Car ")));
    // The value stops at the TAB before the stamp, which is never read as a tag.
    indexes.IndexRecordTags(records, add(QStringLiteral("Trip\r\nTags: Boat")));
    // A marker with no value adds no tag.
    indexes.IndexRecordTags(records, add(QStringLiteral("Tags:")));
    EXPECT_EQ(indexes.TagNames.items(), list({u"Home", u"work", u"x", u"Car", u"Boat"}));
    EXPECT_EQ(indexes.TagNames2.items(), indexes.TagNames.items());
    EXPECT_TRUE(indexes.TagNames.contains(QStringLiteral("_WORK")));

    // A tag added to TagNames only, not to TagNames2, as a default tag is; after sorting it shows
    // in TagNames alone.
    indexes.TagNames.add(QStringLiteral("_Beta"), QStringLiteral("Beta"));
    // Both lists come out ordered case-blind: Beta, Boat, Car, Home, work, x.
    indexes.SortTagLists();
    EXPECT_EQ(indexes.TagNames.items(),
              list({u"Beta", u"Boat", u"Car", u"Home", u"work", u"x"}));
    EXPECT_EQ(indexes.TagNames2.items(), list({u"Boat", u"Car", u"Home", u"work", u"x"}));
}

// A record indexed again (a commit) takes back the tags and parameter values its earlier text
// gave: a tag the auto-save caught half typed leaves the lists once no record gives it, while a
// tag another record or the default tags still give stays.
TEST_F(RecordIndexesTest, ARecordIndexedAgainTakesBackWhatItGaveBefore)
{
    // One case per way a re-indexed record can lose or keep a tag or value; the expected lists are
    // read after SortTagLists.
    const struct {
        const char *name;
        const char16_t *first;  // the record's earlier text
        const char16_t *others; // another record, indexed after it ("" for none)
        const char16_t *defaults;
        const char16_t *second; // the record's text when it is indexed again
        QStringList tagNames;
        QStringList tagNames2;
        QStringList tagValues;
        QStringList loginValues;
    } cases[] = {
        {"half-typed tag", u"Tags: Ba", u"", u"", u"Tags: Banking",
         list({u"Banking"}), list({u"Banking"}), list({u"Banking"}), {}},
        {"tag held by another record", u"Tags: Ba, Home", u"Tags: Ba", u"", u"Tags: Home",
         list({u"Ba", u"Home"}), list({u"Ba", u"Home"}), list({u"Ba", u"Home"}), {}},
        {"held in another spelling", u"Tags: Home", u"tags: HOME", u"", u"Home page",
         list({u"Home"}), list({u"Home"}), list({u"HOME"}), {}},
        {"default tag", u"Tags: Banking, Ba", u"", u"Banking", u"Tags: Bar",
         list({u"Banking", u"Bar"}), list({u"Bar"}), list({u"Banking", u"Bar"}), {}},
        {"tag written twice", u"Tags: Ba, ba, Ba", u"", u"", u"Tags: Bank",
         list({u"Bank"}), list({u"Bank"}), list({u"Bank"}), {}},
        {"the same tag again", u"Tags: Bank", u"", u"", u"Tags: bank, Car",
         list({u"bank", u"Car"}), list({u"bank", u"Car"}), list({u"bank", u"Car"}), {}},
        {"parameter value", u"Login: jo\r\nTags: Ba", u"Login: ann", u"", u"Login: john",
         {}, {}, {}, list({u"ann", u"john"})},
    };
    // Counts finished cases so the test fails if the loop ends early.
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        records = RecordList();
        indexes.clear();
        const RecordIndex r = add(QString::fromUtf16(c.first));
        indexes.IndexRecord(records, r, RecordIndexes::AllParts);
        if (const QString other = QString::fromUtf16(c.others); !other.isEmpty())
            indexes.IndexRecord(records, add(other), RecordIndexes::AllParts);
        if (const QString tag = QString::fromUtf16(c.defaults); !tag.isEmpty())
            indexes.AddDefaultTag(tag);
        // The text is replaced in place, then ForgetRecord must run before IndexRecord; without it
        // the earlier tags, such as the half-typed Ba, would stay.
        records.Records[r.value()] = QString::fromUtf16(c.second) + QLatin1Char('\t') + Stamp;
        indexes.ForgetRecord(r);
        // Only tags, parameters and events are indexed again, as a commit does; the site list is
        // not touched here.
        indexes.IndexRecord(records, r, RecordIndexes::Tags | RecordIndexes::Params | RecordIndexes::Event);
        indexes.SortTagLists();
        EXPECT_EQ(indexes.TagNames.items(), c.tagNames);
        EXPECT_EQ(indexes.TagNames2.items(), c.tagNames2);
        // Values under the tags name are looked up case-blind, so in the third case HOME from the
        // other record stays while Home from the changed record goes; in the parameter case john
        // comes after ann because the re-indexed record's values are appended at the end.
        EXPECT_EQ(indexes.ParamValues.valuesOf(QStringLiteral("tags")), c.tagValues);
        EXPECT_EQ(indexes.ParamValues.valuesOf(QStringLiteral("Login")), c.loginValues);
        // ParamExists is true exactly while some record or default still gives a Tags value.
        EXPECT_EQ(indexes.ParamExists(QStringLiteral("Tags")), !c.tagValues.isEmpty());
        ++reached;
    }
    // Seven cases in the table.
    EXPECT_EQ(reached, 7);
}

// Records indexed again and again, in turns, give the tag lists that indexing their last texts
// once gives; a record indexed twice without being forgotten between (the first time before
// others were indexed) takes back both times when it is forgotten.
TEST_F(RecordIndexesTest, TagsOfRecordsIndexedManyTimesAreThoseOfTheirLastTexts)
{
    // Record i gives r<round>_<i mod 50> and Common<i mod 3>, so after round 4 the live tags are
    // r4_0 to r4_49 plus Common0 to Common2, 53 in all.
    constexpr int Count = 400;
    const auto tagged = [](int round, int i) {
        return QStringLiteral("Note\r\nTags: r%1_%2, Common%3").arg(round).arg(i % 50).arg(i % 3);
    };
    for (int i = 0; i < Count; ++i)
        indexes.IndexRecordTags(records, add(tagged(0, i)));
    // Record 0 is indexed a second time without ForgetRecord; the single forget below must take
    // back both sets of its tags.
    indexes.IndexRecordTags(records, RecordIndex(0));
    for (int round = 1; round <= 4; ++round) {
        // Starts at 1, so record 0 keeps its round-0 tags until the end.
        for (int i = 1; i < Count; ++i) {
            records.Records[i] = tagged(round, i) + QLatin1Char('\t') + Stamp;
            indexes.ForgetRecord(RecordIndex(i));
            indexes.IndexRecordTags(records, RecordIndex(i));
        }
    }
    // Record 0 ends with no tags, so r0_0, given by it twice and by no other record after round 0,
    // must be gone.
    records.Records[0] = QStringLiteral("No tags now\t") + Stamp;
    indexes.ForgetRecord(RecordIndex(0));
    indexes.IndexRecordTags(records, RecordIndex(0));
    indexes.SortTagLists();

    // The measure: the final texts indexed once each into an empty RecordIndexes.
    RecordIndexes once;
    for (int i = 0; i < Count; ++i)
        once.IndexRecordTags(records, RecordIndex(i));
    once.SortTagLists();
    EXPECT_EQ(indexes.TagNames2.items(), once.TagNames2.items());
    EXPECT_EQ(indexes.TagNames.items(), once.TagNames.items());
    EXPECT_EQ(once.TagNames2.count(), 50 + 3);
    EXPECT_FALSE(indexes.TagNames2.contains(QStringLiteral("_r0_0")));
}

// The pairs against a plain model (name, value and record per pair) through a long run of
// appends from records and defaults, a record's pairs in several runs between others', and
// records dropped: the pairs left, in order, and which names still have pairs.
TEST(ParamValueListTest, DroppingARecordLeavesThePairsOfTheOthersInOrder)
{
    // The model keeps each pair with the record that gave it; -1 marks a default value.
    struct Held {
        ParamPair pair;
        int owner;
    };
    // Login and login differ only in case, so containsName must treat them as one name; the
    // Cyrillic name checks case folding beyond ASCII.
    const QStringList names = {QStringLiteral("Login"), QStringLiteral("login"), QStringLiteral("Pin"),
                               QStringLiteral("Tags"), QStringLiteral("Счёт")};
    ParamValueList values;
    std::vector<Held> model;
    // A fixed-seed linear congruential generator makes the run repeatable; next takes bits from 8
    // up and returns 0 to below minus 1.
    std::uint32_t seed = 777;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return int((seed >> 8) % below);
    };
    int dropped = 0;
    int namesGone = 0;
    for (int step = 0; step < 3000; ++step) {
        // next(8) gives 0 to 7, so owner runs from -1 to 6.
        const int owner = next(8) - 1; // -1 is a default value
        // About a third of the steps drop a record; defaults are never dropped, so those steps do
        // nothing.
        if (next(3) == 0) {
            if (owner < 0)
                continue;
            values.removeOwner(owner);
            // std::erase_if returns how many model entries went, which feeds the check at the end.
            dropped += int(std::erase_if(model, [owner](const Held &h) { return h.owner == owner; }));
        } else {
            // A few values at once under one name, as a parameter line gives them; the defaults
            // are all under the first name, so that the others go when their records go.
            const QString &name = owner < 0 ? names[0] : names[next(std::uint32_t(names.size()))];
            // The name is turned into a number once and each value of the line is appended under
            // that number.
            const int number = values.nameNumber(name);
            // next(3) gives 0 to 2, so one to three values are appended per step.
            for (int k = next(3); k >= 0; --k) {
                const QString value = QStringLiteral("v%1").arg(next(40));
                values.append(number, value, owner);
                model.push_back({ParamPair{name, value}, owner});
            }
        }
        // Sizes are compared every step, full contents only every 50 steps to keep the run short.
        ASSERT_EQ(values.size(), qsizetype(model.size())) << step;
        if (step % 50 == 0) {
            for (std::size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(values.at(qsizetype(i)), model[i].pair) << step << " " << i;
            for (const QString &name : names) {
                const bool held = std::any_of(model.cbegin(), model.cend(), [&name](const Held &h) {
                    // A name counts as held when any pair's name matches it case-blind.
                    return h.pair.Name.compare(name, Qt::CaseInsensitive) == 0;
                });
                ASSERT_EQ(values.containsName(name), held) << step << " " << name.toStdString();
                namesGone += held ? 0 : 1;
            }
        }
    }
    // These lower bounds show that drops happened and that names really lost all their pairs.
    EXPECT_GT(dropped, 300);
    EXPECT_GT(namesGone, 10);
}

TEST_F(RecordIndexesTest, SortCollectionIgnoresCaseAndKeysItemsByUnderscore)
{
    // Keys start as k plus text; SortCollection rebuilds them as underscore plus the item.
    KeyedList<QString> sites;
    sites.add(QStringLiteral("kBeta"), QStringLiteral("Beta"));
    sites.add(QStringLiteral("kalpha"), QStringLiteral("alpha"));
    sites.add(QStringLiteral("k_x"), QStringLiteral("_x"));
    RecordIndexes::SortCollection(sites);
    // Ordered case-blind, with "_x" before the letters.
    EXPECT_EQ(sites.items(), list({u"_x", u"alpha", u"Beta"}));
    // The rebuilt key _alpha is found case-blind, and the old key kalpha is gone.
    EXPECT_TRUE(sites.contains(QStringLiteral("_ALPHA")));
    EXPECT_FALSE(sites.contains(QStringLiteral("kalpha")));

    // Sorting an empty list leaves it empty.
    KeyedList<QString> empty;
    RecordIndexes::SortCollection(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(RecordIndexesTest, ParamsNamesAndValues)
{
    // Only lines the parameter parser accepts count: "My old card: 1" and "12: 30" are expected to
    // give no name.
    indexes.IndexRecordParams(records,
                              add(QStringLiteral("Mail\r\npassword*: a, b\r\n\r\nLogin: jane\r\n"
                                                 "My old card: 1\r\n12: 30\r\nTags: t")));
    // "joe ,, " gives just joe, and "Url:" with no value adds no name; LOGIN reuses the Login
    // entry already in ParamNames.
    indexes.IndexRecordParams(records, add(QStringLiteral("Other\r\nLOGIN: joe ,, \r\nUrl:")));
    // No ": " in the body, so nothing is added.
    indexes.IndexRecordParams(records, add(QStringLiteral("No parameter:here")));
    // Names are capitalized for the name list (Password*), while the pairs keep each name as
    // written.
    EXPECT_EQ(indexes.ParamNames.items(), list({u"Password*", u"Login", u"Tags"}));
    EXPECT_EQ(pairsOf(indexes.ParamValues),
              (QList<ParamPair>{{QStringLiteral("password*"), QStringLiteral("a")},
                                {QStringLiteral("password*"), QStringLiteral("b")},
                                {QStringLiteral("Login"), QStringLiteral("jane")},
                                {QStringLiteral("Tags"), QStringLiteral("t")},
                                {QStringLiteral("LOGIN"), QStringLiteral("joe")}}));
    EXPECT_EQ(indexes.ParamValueCount(), 5);
    EXPECT_TRUE(indexes.ParamExists(QStringLiteral("login")));
    EXPECT_TRUE(indexes.ParamExists(QStringLiteral("PASSWORD*")));
    EXPECT_FALSE(indexes.ParamExists(QStringLiteral("Url")));
}

// Duplicate pairs are all kept, within a record and across records, in indexing order.
TEST_F(RecordIndexesTest, EqualNamesAndValuesKeepEveryPair)
{
    indexes.IndexRecordParams(records, add(QStringLiteral("One\r\nLogin: admin, Admin\r\nTags: work")));
    indexes.IndexRecordParams(records, add(QStringLiteral("Two\r\nLogin: admin\r\nTags: work, admin")));
    EXPECT_EQ(pairsOf(indexes.ParamValues),
              (QList<ParamPair>{{QStringLiteral("Login"), QStringLiteral("admin")},
                                {QStringLiteral("Login"), QStringLiteral("Admin")},
                                {QStringLiteral("Tags"), QStringLiteral("work")},
                                {QStringLiteral("Login"), QStringLiteral("admin")},
                                {QStringLiteral("Tags"), QStringLiteral("work")},
                                {QStringLiteral("Tags"), QStringLiteral("admin")}}));
    // valuesOf matches the name case-blind and returns every value, duplicates included, in order.
    EXPECT_EQ(indexes.ParamValues.valuesOf(QStringLiteral("LOGIN")),
              QStringList({QStringLiteral("admin"), QStringLiteral("Admin"), QStringLiteral("admin")}));
    EXPECT_TRUE(indexes.ParamValues.valuesOf(QStringLiteral("Url")).isEmpty());
}

TEST_F(RecordIndexesTest, DeletedRecordsAreIndexedWithoutTheirMark)
{
    // A leading NUL marks the record deleted; the indexers are expected to skip that mark and read
    // the body after it.
    const RecordIndex r = records.append(QChar(u'\0') + QStringLiteral("Site\r\nUser: ann\t") + Stamp);
    indexes.IndexRecordParams(records, r);
    indexes.IndexRecordSite(records, r);
    EXPECT_EQ(indexes.ParamNames.items(), list({u"User"}));
    // The site is Site, not the mark followed by Site.
    EXPECT_EQ(indexes.SiteNames.items().toList(), list({u"Site"}));
}

TEST_F(RecordIndexesTest, SiteNames)
{
    // 20 characters, so the prefixed first line stays within the 75-character window and the
    // 63-character limit.
    const QString name20 = QStringLiteral("example-site.example");
    const QString long100 = QString(100, QLatin1Char('s'));
    const struct {
        QString body;
        // An empty site means no entry is expected.
        QString site; // empty: nothing added
    } cases[] = {
        {QStringLiteral("https://www.") + name20 + QStringLiteral("\r\nLogin: x"), name20},
        {QStringLiteral("HTTPS://WWW.") + name20, QStringLiteral("HTTPS://WWW.") + name20},
        {QStringLiteral("http://www.a.example/"), QStringLiteral("a.example/")},
        {QStringLiteral("https://b.example"), QStringLiteral("b.example")},
        {QStringLiteral("http://c.example"), QStringLiteral("c.example")},
        {QStringLiteral("ftp://d.example"), QStringLiteral("d.example")},
        {QStringLiteral("www.e.example"), QStringLiteral("e.example")},
        {QStringLiteral("www.http://f"), QStringLiteral("http://f")}, // one prefix only
        {long100, long100.left(63)},
        {QStringLiteral("ten chars!"), QStringLiteral("ten chars!")},
        {QStringLiteral(" padded \r\nx"), QStringLiteral(" padded ")},
        {QStringLiteral("   \r\nx"), QString()},
        {QStringLiteral("https://www."), QString()},
        {QString(), QString()},
        {QStringLiteral("line\nfeed only"), QStringLiteral("line\nfeed only")},
    };
    // Each case uses its own RecordIndexes, so no site from an earlier case can hide a new one.
    for (const auto &c : cases) {
        RecordIndexes fresh;
        fresh.IndexRecordSite(records, add(c.body));
        if (c.site.isEmpty())
            EXPECT_TRUE(fresh.SiteNames.isEmpty()) << c.body.toStdString();
        else
            EXPECT_EQ(fresh.SiteNames.items().toList(), QStringList{c.site}) << c.body.toStdString();
    }
    // The prefix window is the first 75 characters: a first line of 80 keeps 63 after "www.".
    RecordIndexes cut;
    cut.IndexRecordSite(records, add(QStringLiteral("www.") + long100));
    EXPECT_EQ(cut.SiteNames.items().toList(), QStringList{long100.left(63)});

    indexes.IndexRecordSite(records, add(QStringLiteral("Example\r\n")));
    indexes.IndexRecordSite(records, add(QStringLiteral("www.EXAMPLE")));
    EXPECT_EQ(indexes.SiteNames.items().toList(), list({u"Example"}));
}

TEST_F(RecordIndexesTest, EventsInTheUsersDateFormat)
{
    // Expected values as VbDate day numbers; a date without a time reads as midnight.
    const double due = VbDate::fromDateTime(QDate(2027, 3, 15), QTime(9, 30));
    const double midnight = VbDate::fromDateTime(QDate(2027, 3, 15), QTime(0, 0));
    const struct {
        QLocale locale;
        const char16_t *text;
        double date;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), u"3/15/2027 9:30:00 AM", due},
        {QLocale(QLocale::English, QLocale::UnitedStates), u"3/15/2027", midnight},
        {QLocale(QLocale::German, QLocale::Germany), u"15.03.2027 09:30:00", due},
        {QLocale(QLocale::German, QLocale::Germany), u"15.03.2027", midnight},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), u"15/03/2027 09:30:00", due},
        {QLocale(QLocale::German, QLocale::Germany), u"2027-03-15 09:30", due},
        {QLocale(QLocale::English, QLocale::UnitedStates), u"someday", 0.0},
    };
    // QLocale::setDefault decides how the event text is read; TearDown restores the fixture's
    // saved locale.
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        RecordList list;
        RecordIndexes fresh;
        const RecordIndex r = list.append(QStringLiteral("Dentist\r\nEvent: ")
                                          + QString::fromUtf16(c.text) + QStringLiteral("\t")
                                          + Stamp);
        fresh.IndexRecordEvent(list, r);
        // An event line with text that is not a date still gives one reminder, with RunDate 0.
        ASSERT_EQ(fresh.Events.size(), 1) << c.locale.name().toStdString();
        EXPECT_DOUBLE_EQ(fresh.Events[0].RunDate, c.date)
            << c.locale.name().toStdString() << " " << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(fresh.Events[0].DataId, r);
        // New reminders start neither acknowledged nor shown.
        EXPECT_FALSE(fresh.Events[0].OK);
        EXPECT_FALSE(fresh.Events[0].Show);
    }

    // The program's own format, as the date dialog writes it, reads back.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Russian, QLocale::Russia)}) {
        QLocale::setDefault(locale);
        // Written with the program's short date and long time formats for each locale, so that the
        // index reads back what the program writes.
        const QString written = locale.toString(QDateTime(QDate(2027, 3, 15), QTime(9, 30)),
                                                VbDate::shortDateFormat(locale) + QLatin1Char(' ')
                                                    + VbDate::longTimeFormat(locale));
        RecordList list;
        RecordIndexes fresh;
        fresh.IndexRecordEvent(list, list.append(QStringLiteral("event: ") + written));
        ASSERT_EQ(fresh.Events.size(), 1);
        EXPECT_DOUBLE_EQ(fresh.Events[0].RunDate, due) << written.toStdString();
    }
}

TEST_F(RecordIndexesTest, TwoEventLinesGiveTwoRemindersOfOneRecord)
{
    // A record before it, so r is 1 and DataId is not merely the first index.
    add(QStringLiteral("First"));
    const RecordIndex r =
        add(QStringLiteral("Trip\r\nEVENT: 1/2/2027\r\nnote\r\nevent:   \r\nEvent: 1/3/2027 8:00 PM"));
    indexes.IndexRecordEvent(records, r);
    ASSERT_EQ(indexes.Events.size(), 2);
    EXPECT_EQ(indexes.Events[0].DataId, r);
    EXPECT_EQ(indexes.Events[1].DataId, r);
    EXPECT_DOUBLE_EQ(indexes.Events[0].RunDate, VbDate::fromDateTime(QDate(2027, 1, 2), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(indexes.Events[1].RunDate, VbDate::fromDateTime(QDate(2027, 1, 3), QTime(20, 0)));
}

// The reminders of a whole list, read in ranges side by side, are those of its records indexed one
// after the other, in record order; vacant slots and deleted records give none.
TEST_F(RecordIndexesTest, EventsOfAllRecordsComeInRecordOrder)
{
    // Every 997th slot from 5 is vacant, every third record has a dated event, every seventh an
    // undated one, and every eleventh is deleted with a leading NUL.
    for (int i = 0; i < 9000; ++i) {
        if (i % 997 == 5) {
            records.Records.append(QString());
            continue;
        }
        QString body = QStringLiteral("Record %1\r\nnote: x").arg(i);
        if (i % 3 == 0)
            body += QStringLiteral("\r\nEvent: %1/%2/2027").arg(i % 12 + 1).arg(i % 28 + 1);
        if (i % 7 == 0)
            body += QStringLiteral("\r\nevent: not a date");
        if (i % 11 == 0)
            body = QChar(u'\0') + body;
        records.Records.append(body + QStringLiteral("\tAAAA"));
    }
    RecordIndexes one;
    for (int i = 0; i < int(records.Records.size()); ++i) {
        const QString &record = records.Records.at(i);
        // Skips vacant slots, deleted records and records whose body is empty, which begin with
        // the TAB.
        if (!record.isEmpty() && record.front() != QChar(u'\0') && record.front() != QChar(u'\t'))
            one.IndexRecordEvent(records, RecordIndex{i});
    }
    indexes.IndexEventsOfAll(records);
    // More than 3000 reminders, so the comparison covers a large list.
    ASSERT_GT(one.Events.size(), 3000);
    ASSERT_EQ(indexes.Events.size(), one.Events.size());
    for (qsizetype i = 0; i < one.Events.size(); ++i) {
        ASSERT_EQ(indexes.Events[i].DataId, one.Events[i].DataId) << i;
        // Exact equality, since both paths read the same text with the same parser.
        ASSERT_EQ(indexes.Events[i].RunDate, one.Events[i].RunDate) << i;
    }
}

TEST_F(RecordIndexesTest, ClearEmptiesEveryIndex)
{
    // A record that feeds all four indexers: a site, a tag, a parameter and an event.
    const RecordIndex r = add(QStringLiteral("www.a.example\r\nTags: t\r\nUser: u\r\nEvent: 1/2/2027"));
    indexes.IndexRecordTags(records, r);
    indexes.IndexRecordParams(records, r);
    indexes.IndexRecordEvent(records, r);
    indexes.IndexRecordSite(records, r);
    indexes.clear();
    EXPECT_TRUE(indexes.TagNames.isEmpty());
    EXPECT_TRUE(indexes.TagNames2.isEmpty());
    EXPECT_TRUE(indexes.ParamNames.isEmpty());
    EXPECT_EQ(indexes.ParamValueCount(), 0);
    EXPECT_TRUE(indexes.SiteNames.isEmpty());
    EXPECT_TRUE(indexes.Events.isEmpty());
}

} // namespace
