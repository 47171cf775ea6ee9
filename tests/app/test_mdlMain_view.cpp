#include "app/mdlMain_view.h"
#include "database/RecordList.h"
#include "foundation/VbConv.h"
#include "foundation/VbDate.h"

#include "common/SameLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using namespace mdlMain;

QString record(const QString &body, double date = 45000, bool deleted = false)
{
    return (deleted ? QString(QChar(0)) : QString()) + body + u'\t' + VbDate::DateToStamp(date);
}

double date(const char *text)
{
    return *VbConv::CDate(QString::fromLatin1(text));
}

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.Records = {record("First\r\nurl: www.example.com"), record("Deleted one", 45000, true),
                        record("Second record\r\nPassword*: apple"), record("Third\r\nTags: x, y")};
        context.records = &list;
        context.endings = DomainEndingsFrom(QStringLiteral("com.net"));
    }

    ViewModel build(const ViewList &what, int keep = 0, bool ascending = false)
    {
        return BuildView(ViewRequest{what, keep, 0, ascending, std::nullopt}, context);
    }

    RecordList list;
    ViewContext context;
};

TEST_F(ViewFixture, AllRecordsGiveTextsRangesAndLinks)
{
    const ViewModel m = build(ViewList::search(QString()));
    EXPECT_EQ(m.ShownRecordNumbers, (QList<int>{3, 2, 0}));
    EXPECT_EQ(m.RecStart, (QList<int>{58, -1, 22, 0}));
    EXPECT_EQ(m.RecEnd, (QList<int>{85, -1, 53, 17}));
    EXPECT_EQ(m.ViewText, QStringLiteral("Third\r\nTags: x, y\r\n\t\r\nSecond record\r\nPassword*: apple"
                                         "\r\n\t\r\nFirst\r\nurl: www.example.com"));
    EXPECT_EQ(m.displayText, QStringLiteral("Third\r\nTags: x, y~~~~~Second record\r\nPassword*: *****"
                                            "~~~~~First\r\nurl: www.example.com~~~~~"));
    EXPECT_EQ(m.separatorOffsets, (QList<int>{17, 53, 85}));
    EXPECT_EQ(m.ViewText.size() + 5, m.displayText.size());
    ASSERT_EQ(m.links.LinkCount(), 6);
    const auto span = [&](int i) { return std::pair(m.links.at(i).start, m.links.at(i).end); };
    EXPECT_EQ(span(0), std::pair(12, 16));  // Tags value
    EXPECT_EQ(span(1), std::pair(11, 13));  // tag x
    EXPECT_EQ(span(2), std::pair(14, 16));  // tag y
    EXPECT_EQ(span(3), std::pair(47, 52));  // hidden value
    EXPECT_EQ(m.links.at(3).target, "apple");
    EXPECT_EQ(span(4), std::pair(69, 84));  // address
    EXPECT_EQ(m.links.at(4).kind, LinkKind::Address);
    EXPECT_EQ(m.ViewText.mid(m.links.at(3).start + 1, 5), "apple");
    EXPECT_EQ(m.NoteCount, 3);
    EXPECT_EQ(m.statusMessage, Msg::RecordCount);
    EXPECT_FALSE(m.FileInfoShown);
    // Tags teal; the address dark blue and underlined.
    EXPECT_TRUE(m.runs.contains(FormatRun{12, 2, ColorTeal, false, false}));
    EXPECT_TRUE(m.runs.contains(FormatRun{70, 15, ColorDarkBlue, false, true}));
}

// A search lists only the records that hold every word.
TEST_F(ViewFixture, SearchListsOnlyRecordsHoldingEveryWord)
{
    EXPECT_EQ(build(ViewList::search("APPLE third")).NoteCount, 0);
    EXPECT_EQ(build(ViewList::search("apple second")).ShownRecordNumbers, (QList<int>{2}));
}

// Search words match in any case, and their places in the shown text are kept.
TEST_F(ViewFixture, SearchMatchesInAnyCase)
{
    const ViewModel m = build(ViewList::search("APPLE second"));
    EXPECT_EQ(m.ShownRecordNumbers, (QList<int>{2}));
    EXPECT_EQ(m.searchWords, (QStringList{"APPLE", "second"}));
    EXPECT_EQ(m.SearchMatches, (QList<SearchMatch>{{0, 6}, {26, 5}}));
}

// A match in a hidden value colours its mask; a match in plain text is coloured as found.
TEST_F(ViewFixture, SearchColoursMatchesAndMaskedValues)
{
    const ViewModel m = build(ViewList::search("APPLE second"));
    EXPECT_EQ(m.displayText.mid(26, 5), "*****");
    EXPECT_TRUE(m.runs.contains(FormatRun{26, 5, QColor(255, 128, 0), true, false}));
    EXPECT_TRUE(m.runs.contains(FormatRun{0, 6, QColor(0, 128, 255), true, false}));
}

// A search word inside a hidden value colours the whole mask, never the asterisks over the
// matching characters alone.
TEST(View, MatchInsideAMaskedValueColoursTheWholeMask)
{
    RecordList list;
    list.Records = {QStringLiteral("Site\r\nPassword*: secret123\r\nNote: secret\t") + VbDate::DateToStamp(45000.5)};
    ViewContext context;
    context.records = &list;
    ViewRequest request;
    request.list = ViewList::search(QStringLiteral("secret"));
    const ViewModel m = BuildView(request, context);
    const int mask = static_cast<int>(m.displayText.indexOf(QStringLiteral("*********")));
    ASSERT_GE(mask, 0);
    const int note = static_cast<int>(m.displayText.indexOf(QStringLiteral("Note: secret"))) + 6;
    EXPECT_EQ(m.SearchMatches, (QList<SearchMatch>{{mask, 9}, {note, 6}}));
    EXPECT_TRUE(m.runs.contains(FormatRun{mask, 9, QColor(255, 128, 0), true, false}));
    for (const FormatRun &run : m.runs) {
        const bool insideMask = run.start >= mask && run.start < mask + 9;
        if (insideMask) {
            EXPECT_EQ(run, (FormatRun{mask, 9, QColor(255, 128, 0), true, false}));
        }
    }
}

TEST_F(ViewFixture, KeptRecordIsShownAndGetsTheCaret)
{
    const ViewModel m = build(ViewList::search("apple"), 1);
    EXPECT_EQ(m.ShownRecordNumbers, (QList<int>{2, 0}));
    EXPECT_EQ(m.caretTarget, 36);
    EXPECT_EQ(m.RecStart[0], 36);
}

TEST_F(ViewFixture, DeletedListAndInformationPage)
{
    context.showingDeleted = true;
    const ViewModel deleted = build(ViewList::search(QString()));
    EXPECT_EQ(deleted.ShownRecordNumbers, (QList<int>{1}));
    EXPECT_EQ(deleted.statusMessage, Msg::DeletedCount);
    EXPECT_EQ(deleted.runs, (QList<FormatRun>{{0, 11, context.colorGrey, false, false}}));

    context.showingDeleted = false;
    context.fileInfoText = QStringLiteral("Password*: open\r\n[Action:05 Back]");
    const ViewModel info = build(ViewList::fileInfo());
    EXPECT_TRUE(info.FileInfoShown);
    EXPECT_EQ(info.RecStart, (QList<int>{-1, -1, -1, -1}));
    EXPECT_EQ(info.displayText, QStringLiteral("Password*: open\r\nBack~~~~~"));
}

TEST(View, ThousandRecordCutAndDeletedRecordsInBetween)
{
    for (const int count : {999, 1000, 1001}) {
        RecordList list;
        for (int i = 0; i < count; ++i)
            list.Records.append(record(QStringLiteral("note %1").arg(i)));
        list.Records.insert(500, record("gone", 45000, true));
        ViewContext context;
        context.records = &list;
        const ViewModel m = BuildView(ViewRequest{ViewList::search("note"), 0, 0, true, std::nullopt}, context);
        EXPECT_EQ(m.NoteCount, std::min(count, 1000));
        EXPECT_EQ(m.statusMessage, count >= 1000 ? Msg::Truncated : Msg::RecordCount) << count;
        EXPECT_EQ(m.ShownRecordNumbers[500], 501);
    }
}

// The links of many records, found record by record apart, each sit at its record's offset in the
// view and in the order of the records: as one pass over the listed records at their offsets
// finds them (shortened addresses and actions change the lengths before them).
TEST(View, LinksOfManyRecordsSitAtTheirRecordsOffsets)
{
    RecordList list;
    for (int i = 0; i < 700; ++i) {
        QString body = QStringLiteral("Note %1\r\nPassword: pw%1\r\nTags: t%1, common").arg(i);
        if (i % 3 == 0)
            body += QStringLiteral("\r\nwww.site%1.com/%2").arg(i).arg(QString(40 + i % 30, u'p'));
        if (i % 4 == 1)
            body += QStringLiteral("\r\nsee [Action:0%1 go %2] now").arg(i % 10).arg(i);
        list.Records.append(record(body, 45000, i % 9 == 4));
    }
    ViewContext context;
    context.records = &list;
    context.endings = DomainEndingsFrom(QStringLiteral("com"));
    const ViewModel m = BuildView(ViewRequest{ViewList::search(QStringLiteral("note")), 0, 0, false, std::nullopt}, context);
    ASSERT_EQ(m.NoteCount, 700 - 78);
    LinkTable expected;
    QStringList plains;
    for (const int number : m.ShownRecordNumbers) {
        bool deleted = false;
        const QString body = list.RecordBody(RecordIndex(number), deleted).toString();
        QString plain;
        QList<TextEdit> edits;
        const QString shown = DetectLinks(body, m.RecStart[number], plain, false, context.endings, expected, &edits);
        EXPECT_EQ(m.RecEnd[number] - m.RecStart[number], shown.size()) << number;
        EXPECT_EQ(m.edits.value(number), edits) << number;
        plains.append(plain);
    }
    EXPECT_EQ(m.ViewText, plains.join(ViewTextSeparator));
    ASSERT_EQ(m.links.LinkCount(), expected.LinkCount());
    for (int k = 0; k < expected.LinkCount(); ++k) {
        const Link &a = m.links.at(k);
        const Link &b = expected.at(k);
        EXPECT_EQ(std::tie(a.start, a.end, a.kind, a.target, a.kindName),
                  std::tie(b.start, b.end, b.kind, b.target, b.kindName))
            << k;
    }
}

TEST(View, ArrayListSubsetAndSeparatorOffsetsAgree)
{
    RecordList list;
    list.Records = {record("a\r\nb"), record("ccc"), record("dd ~~~~~ dd")};
    ViewContext context;
    context.records = &list;
    const ViewModel m = BuildView(ViewRequest{ViewList::array({0, 2}), 0, 0, true, std::nullopt}, context);
    EXPECT_EQ(m.ShownRecordNumbers, (QList<int>{0, 2}));
    EXPECT_EQ(m.separatorOffsets, (QList<int>{4, 20}));
    const ViewModel s = BuildView(ViewRequest{ViewList::search("C"), 0, 0, false, QList<int>{1, 2}}, context);
    EXPECT_EQ(s.ShownRecordNumbers, (QList<int>{1}));
    EXPECT_EQ(SearchWords("="), QStringList{"\r\n="});
    EXPECT_EQ(SearchWords("  a   b "), (QStringList{"a", "b"}));
}

TEST(View, SearchWordColouredAtMostHundredTimes)
{
    RecordList list;
    list.Records = {record(QStringLiteral("x ").repeated(150))};
    ViewContext context;
    context.records = &list;
    const ViewModel m = BuildView(ViewRequest{ViewList::search("X"), 0, 0, true, std::nullopt}, context);
    EXPECT_EQ(m.SearchMatches.size(), 100);
    EXPECT_EQ(m.SearchMatches.back(), (SearchMatch{198, 1}));
}

TEST(View, EventLinesColouredByDate)
{
    RecordList list;
    list.Records = {record("Event: 2024-04-01 10:00"), record("Event: 2024-06-01 11:00"),
                    record("Event: 2024-06-02 10:00"), record("event: 2024-06-01 11:00")};
    ViewContext context;
    context.records = &list;
    context.now = date("2024-06-01 12:00");
    context.eventCutoff = date("2024-05-01 00:00");
    const ViewModel m = BuildView(ViewRequest{ViewList::search(QString()), 0, 0, true, std::nullopt}, context);
    EXPECT_EQ(m.runs, (QList<FormatRun>{{0, 23, context.colorGrey, false, false},
                                        {28, 23, ColorRed, true, false},
                                        {56, 23, ColorLightBlue, false, false}}));
}

TEST(RunPainter, LaterColourWinsBoldAndUnderlineAddUp)
{
    RunPainter painter;
    painter.paint(0, 10, Qt::red);
    painter.paint(5, 10, Qt::blue, true);
    painter.paint(8, 4, QColor(), false, true);
    painter.paint(30, 5, Qt::green);
    painter.paint(20, 0, Qt::green);
    EXPECT_EQ(painter.runs(32), (QList<FormatRun>{{0, 5, QColor(Qt::red), false, false},
                                                  {5, 3, QColor(Qt::blue), true, false},
                                                  {8, 4, QColor(Qt::blue), true, true},
                                                  {12, 3, QColor(Qt::blue), true, false},
                                                  {30, 2, QColor(Qt::green), false, false}}));
    EXPECT_TRUE(RunPainter().runs(10).isEmpty());
}

TEST(QuickSortText, SortsByOffsetThenLength)
{
    QList<SearchMatch> empty;
    QuickSortText(empty);
    EXPECT_TRUE(empty.isEmpty());
    QList<SearchMatch> m = {{30, 4}, {5, 6}, {12, 3}, {12, 1}};
    QuickSortText(m);
    QList<double> encoded;
    for (const SearchMatch &s : m)
        encoded.append(s.encoded());
    EXPECT_EQ(encoded, (QList<double>{5.006, 12.001, 12.003, 30.004}));
}

// Records of the characters that fold in unusual ways (Kelvin sign, long s, dotted and dotless i,
// sharp s, fullwidth letters, a surrogate pair, NUL, line breaks), with deleted and empty ones,
// more than one rendering lists.
RecordList trickyRecords(int count)
{
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("K"),
                              QStringLiteral("\u212a"), QStringLiteral("s"), QStringLiteral("S"),
                              QStringLiteral("\u017f"), QStringLiteral("i"), QStringLiteral("I"),
                              QStringLiteral("\u0130"), QStringLiteral("\u0131"), QStringLiteral("\u00df"),
                              QStringLiteral("\uff33"), QStringLiteral("\U0001F600"), QString(QChar(u'\0')),
                              QStringLiteral("\r\n"), QStringLiteral(" "), QStringLiteral("7"), QStringLiteral("ss"),
                              QStringLiteral("\u00e9"), QStringLiteral("="), QStringLiteral("\r\n=")};
    RecordList records;
    quint32 seed = 7;
    for (int i = 0; i < count; ++i) {
        QString body = QStringLiteral("R%1 ").arg(i);
        seed = seed * 1103515245u + 12345u;
        const int length = static_cast<int>((seed >> 16) % 24);
        for (int j = 0; j < length; ++j) {
            seed = seed * 1103515245u + 12345u;
            body += pieces[(seed >> 16) % std::size(pieces)];
        }
        if (i % 97 == 5)
            body.clear();
        records.Records.append(record(body, 45000, i % 13 == 4));
    }
    return records;
}

void expectSameView(const ViewModel &a, const ViewModel &b)
{
    EXPECT_EQ(a.ShownRecordNumbers, b.ShownRecordNumbers);
    EXPECT_EQ(a.truncated, b.truncated);
    ExpectSameLayout(a, b);
}

// Typing a search letter by letter: every step filtered from the last step's matches lists
// exactly what a fresh filter of all records lists, across truncated lists, deleted records,
// both walking orders, a subset, a kept record and a record changed between two steps.
TEST(FilterMemo, ExtendedSearchListsWhatAFreshSearchLists)
{
    RecordList records = trickyRecords(1300);
    const QString typed[] = {QStringLiteral("kiss"), QStringLiteral("ss a"), QStringLiteral("\u212aI\u017fS"),
                             QStringLiteral("=="), QStringLiteral("a\U0001F600"), QStringLiteral("i s k"),
                             QStringLiteral("7a k"), QStringLiteral("zz"), QStringLiteral("A  "),
                             QStringLiteral("\u00e9s"), QStringLiteral("\u0130i"), QStringLiteral("\u00dfs"),
                             QStringLiteral("R1")};
    struct Walk {
        bool ascending;
        std::optional<QList<int>> subset;
        bool showingDeleted;
        int keep;
    };
    QList<int> subset;
    for (int i = 1299; i >= 0; i -= 3)
        subset.append(i);
    const Walk walks[] = {{false, std::nullopt, false, 0}, {true, std::nullopt, false, 0},
                          {false, subset, false, 0},        {false, std::nullopt, true, 0},
                          {false, std::nullopt, false, 634}};
    int steps = 0;
    int expectedSteps = 0;
    int truncated = 0;
    for (const Walk &walk : walks) {
        for (const QString &text : typed) {
            expectedSteps += static_cast<int>(text.size()) + 1;
            FilterMemo memo;
            ViewContext remembering;
            remembering.records = &records;
            remembering.showingDeleted = walk.showingDeleted;
            remembering.memo = &memo;
            ViewContext fresh = remembering;
            fresh.memo = nullptr;
            for (qsizetype length = 0; length <= text.size(); ++length) {
                SCOPED_TRACE(text.left(length).toStdString());
                const ViewRequest request{ViewList::search(text.left(length)), walk.keep, 0, walk.ascending,
                                          walk.subset};
                const ViewModel extended = BuildView(request, remembering);
                const ViewModel expected = BuildView(request, fresh);
                expectSameView(extended, expected);
                // The memo after an extended search is the one a fresh search leaves.
                FilterMemo again;
                ViewContext alone = remembering;
                alone.memo = &again;
                static_cast<void>(BuildView(request, alone));
                EXPECT_EQ(std::vector<qsizetype>(memo.matched.cbegin(), memo.matched.cend()),
                          std::vector<qsizetype>(again.matched.cbegin(), again.matched.cend()));
                EXPECT_EQ(memo.scanned, again.scanned);
                truncated += expected.truncated;
                ++steps;
                // A record changed between two steps is seen by the next one.
                if (length == 1 && text == QStringLiteral("kiss")) {
                    records.Records[1290] = record(QStringLiteral("KISS changed"));
                    records.Records[3] = record(QStringLiteral("kiss too"));
                }
            }
        }
    }
    EXPECT_EQ(steps, expectedSteps);
    EXPECT_EQ(steps, 5 * 52);
    EXPECT_GT(truncated, 10);
}

// The memo is what an extended search reads: a match taken out of it stays unlisted.
TEST(FilterMemo, ExtendedSearchTestsOnlyTheRememberedMatches)
{
    RecordList records;
    for (int i = 0; i < 6; ++i)
        records.Records.append(record(QStringLiteral("note %1 kiss").arg(i)));
    FilterMemo memo;
    ViewContext context;
    context.records = &records;
    context.memo = &memo;
    const auto shown = [&](const QString &text) {
        return BuildView(ViewRequest{ViewList::search(text), 0, 0, false, std::nullopt}, context).ShownRecordNumbers;
    };
    EXPECT_EQ(shown(QStringLiteral("ki")), (QList<int>{5, 4, 3, 2, 1, 0}));
    ASSERT_EQ(memo.matched.size(), 6);
    memo.matched.removeAt(1);
    EXPECT_EQ(shown(QStringLiteral("kis")), (QList<int>{5, 3, 2, 1, 0}));
    // Not an extension: every record is tested again.
    EXPECT_EQ(shown(QStringLiteral("note")), (QList<int>{5, 4, 3, 2, 1, 0}));
}

// A long walk is tested in ranges side by side: it lists the records holding the words in walk
// order, and the memo holds every step that matched and where the scan stopped, as one pass over
// the walk in order finds them, both when the list fills up in the middle and when nothing does.
TEST(View, LongWalkListsAndRemembersWhatOnePassInOrderFinds)
{
    constexpr int Count = 40000;
    RecordList records;
    for (int i = 0; i < Count; ++i) {
        QString body = QStringLiteral("R%1 filler text").arg(i);
        if (i % 997 == 3)
            body += QStringLiteral(" rare");
        if (i % 7 == 2)
            body += QStringLiteral(" often");
        records.Records.append(record(body, 45000, i % 50 != 0));
    }
    QList<int> subset;
    for (int i = Count - 1; i >= 0; i -= 2)
        subset.append(i);
    // Every record in a scattered order, as a sorted list walks them; past its first pages such
    // a walk is tested in record order and listed in walk order.
    QList<int> shuffled;
    for (int i = 0; i < Count; ++i)
        shuffled.append(int((qint64(i) * 7919 + 13) % Count));
    // Most records are deleted: a word in every record then matches at every step of the walk
    // while the list of live records never fills; the list of deleted ones fills in the middle.
    struct Case {
        QString text;
        bool ascending;
        std::optional<QList<int>> subset;
        bool deleted;
        // The list fills before the walk ends.
        bool fills;
    };
    const Case cases[] = {
        {QStringLiteral("filler"), false, std::nullopt, false, false},
        {QStringLiteral("FILLER"), true, subset, false, false},
        {QStringLiteral("rare"), false, std::nullopt, false, false},
        {QStringLiteral("rare"), true, subset, true, false},
        {QStringLiteral("often"), false, std::nullopt, true, true},
        {QStringLiteral("often r1"), true, std::nullopt, true, true},
        {QStringLiteral("absent"), false, std::nullopt, false, false},
        {QStringLiteral("rare"), true, shuffled, false, false},
        {QStringLiteral("often"), false, shuffled, true, true},
        {QStringLiteral("filler"), true, shuffled, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.ascending ? " ascending" : " descending") + (c.subset ? " subset" : "")
                     + (c.deleted ? " deleted" : "") + (c.subset == shuffled ? " shuffled" : ""));
        const QList<int> walk = [&] {
            QList<int> all;
            for (int i = 0; i < Count; ++i)
                all.append(i);
            return c.subset.value_or(all);
        }();
        const qsizetype n = walk.size();
        const QStringList words = SearchWords(c.text);
        QList<int> listed;
        QList<qsizetype> matched;
        qsizetype scanned = 0;
        for (; scanned < n && listed.size() < MaxShownRecords; ++scanned) {
            const int number = walk[c.ascending ? scanned : n - 1 - scanned];
            const QString &text = records.Records[number];
            if (!std::all_of(words.cbegin(), words.cend(),
                             [&text](const QString &w) { return text.contains(w, Qt::CaseInsensitive); }))
                continue;
            matched.append(scanned);
            if ((number % 50 != 0) == c.deleted)
                listed.append(number);
        }
        FilterMemo memo;
        ViewContext context;
        context.records = &records;
        context.memo = &memo;
        context.showingDeleted = c.deleted;
        const ViewModel model = BuildView(ViewRequest{ViewList::search(c.text), 0, 0, c.ascending, c.subset}, context);
        EXPECT_EQ(model.ShownRecordNumbers, listed);
        EXPECT_EQ(memo.matched, matched);
        EXPECT_EQ(memo.scanned, scanned);
        EXPECT_TRUE(memo.valid);
        EXPECT_EQ(model.truncated, c.fills);
    }
}

} // namespace

namespace {

// Records with every kind of link, masked values, reminders, deleted ones and records that start
// with "=", so that occurrences sit in links, in masks and reach back into a separator.
RecordList mixedRecords(int count)
{
    RecordList list;
    for (int i = 0; i < count; ++i) {
        QString body = QStringLiteral("=Note %1 www.site%1.com\r\nPassword*: apple%1\r\nEvent: 1/%2/2020\r\n"
                                      "Tags: t%1, apple\r\nAn apple a day, apple pie %1.")
                           .arg(i)
                           .arg(i % 28 + 1);
        if (i % 5 == 2)
            body += QStringLiteral(" apple").repeated(i);
        list.Records.append(record(body, 45000, i % 9 == 4));
    }
    return list;
}

} // namespace

// A model laid out a few records at a time, as the view asks for them, ends as the model laid
// out in one go, and each step's part is the start of it: texts, offsets, links, runs, masks and
// the coloured occurrences (at most a hundred per word over the whole list).
TEST(View, LaidOutAFewRecordsAtATimeEndsAsTheWholeRendering)
{
    const RecordList list = mixedRecords(120);
    ViewContext context;
    context.records = &list;
    context.endings = DomainEndingsFrom(QStringLiteral("com.net"));
    context.now = 45000;
    context.eventCutoff = 43000;
    struct Case {
        const char *name;
        ViewRequest request;
        bool deleted;
    };
    const Case cases[] = {
        {"every record", {ViewList::search(QString()), 0, 0, false, std::nullopt}, false},
        {"a word in links, masks and text", {ViewList::search(QStringLiteral("apple")), 0, 0, false, std::nullopt}, false},
        {"two words", {ViewList::search(QStringLiteral("apple note")), 0, 0, true, std::nullopt}, false},
        {"lines that start with =", {ViewList::search(QStringLiteral("=")), 0, 0, false, std::nullopt}, false},
        {"kept deep in the list", {ViewList::search(QStringLiteral("apple")), 31, 0, false, std::nullopt}, false},
        {"caret offset", {ViewList::search(QString()), 0, 500, false, std::nullopt}, false},
        {"deleted records", {ViewList::search(QStringLiteral("apple")), 0, 0, false, std::nullopt}, true},
        {"information page", {ViewList::fileInfo(), 0, 0, false, std::nullopt}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        context.showingDeleted = c.deleted;
        context.fileInfoText = QStringLiteral("File: records.dat\r\nwww.example.com");
        const ViewModel whole = BuildView(c.request, context);
        ASSERT_TRUE(whole.whole());
        ViewModel model = BuildViewStart(c.request, context, -1);
        // Chosen and counted at once.
        EXPECT_EQ(model.ShownRecordNumbers, whole.ShownRecordNumbers);
        EXPECT_EQ(model.NoteCount, whole.NoteCount);
        EXPECT_EQ(model.statusMessage, whole.statusMessage);
        EXPECT_EQ(model.caretTarget, whole.caretTarget);
        int steps = 0;
        while (!model.whole()) {
            ExtendView(model, static_cast<int>(model.displayText.size()));
            ++steps;
            ASSERT_TRUE(whole.displayText.startsWith(model.displayText));
            ASSERT_TRUE(whole.ViewText.startsWith(model.ViewText));
            ASSERT_LE(model.SearchMatches.size(), whole.SearchMatches.size());
            ASSERT_EQ(model.SearchMatches, whole.SearchMatches.first(model.SearchMatches.size()));
            ASSERT_LE(model.runs.size(), whole.runs.size());
            ASSERT_EQ(model.runs, whole.runs.first(model.runs.size()));
        }
        if (c.request.keepRecord == 0 && whole.NoteCount > 48) {
            EXPECT_GT(steps, 2);
        }
        ExpectSameLayout(model, whole);
        EXPECT_EQ(model.masks, MaskedValueSpans(whole));
    }
}

// No run starts inside a separator: an occurrence of "=" at a line's start reaches back into
// the separator before its record, which the view never shows formatted.
TEST(View, RunsStartAfterTheSeparatorAnOccurrenceReachesInto)
{
    RecordList list;
    list.Records = {record("=a\r\n=b"), record("=c\r\n=d")};
    ViewContext context;
    context.records = &list;
    const ViewModel m = BuildView(ViewRequest{ViewList::search(QStringLiteral("=")), 0, 0, true, std::nullopt}, context);
    ASSERT_EQ(m.displayText, QStringLiteral("=a\r\n=b~~~~~=c\r\n=d~~~~~"));
    // The second occurrence starts two characters back, in the separator's line break.
    EXPECT_EQ(m.SearchMatches, (QList<SearchMatch>{{2, 3}, {9, 3}, {13, 3}}));
    EXPECT_EQ(m.runs.size(), 3);
    for (const FormatRun &run : m.runs)
        EXPECT_TRUE(run.bold);
    EXPECT_EQ(m.runs.value(1).start, 11);
    EXPECT_EQ(m.runs.value(1).length, 1);
}

// A record longer than the view shows is shown up to its last line break shortly before that
// length, or else at that length with a surrogate pair kept whole, then a grey line that says how
// much follows; the record after it keeps its own offsets and text.
TEST(View, ARecordLongerThanTheViewShowsIsShownCutWithANotice)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString lines = QStringLiteral("In lines");
    while (lines.size() < LongestShownRecord + 10000)
        lines += QStringLiteral("\r\nsome words of a line");
    // The pair straddles the longest shown length.
    const QString oneLine = QString(LongestShownRecord - 1, u'a') + emoji + QStringLiteral("bbb");
    struct Case {
        const char *name;
        QString body;
        qsizetype shown;
    };
    const Case cases[] = {
        {"in lines", lines, QStringView(lines).first(LongestShownRecord).lastIndexOf(u"\r\n")},
        {"one line, a pair at the cut", oneLine, LongestShownRecord - 1},
        {"just short enough", QString(LongestShownRecord, u'c'), LongestShownRecord},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordList list;
        list.Records = {record(QStringLiteral("After")), record(c.body)};
        ViewContext context;
        context.records = &list;
        context.cutNotice = [](qsizetype notShown) { return QStringLiteral("[%1 more]").arg(notShown); };
        const ViewModel m = BuildView(ViewRequest{ViewList::search(QString()), 0, 0, false, std::nullopt}, context);
        ASSERT_EQ(m.ShownRecordNumbers, (QList<int>{1, 0}));
        const bool cut = c.shown < c.body.size();
        const QString notice = cut ? QStringLiteral("\r\n[%1 more]").arg(c.body.size() - c.shown) : QString();
        const QString shown = c.body.first(c.shown) + notice;
        EXPECT_TRUE(m.displayText == shown + SeparatorMark + QStringLiteral("After") + SeparatorMark);
        EXPECT_TRUE(m.ViewText == shown + ViewTextSeparator + QStringLiteral("After"));
        EXPECT_EQ(m.RecEnd[1], shown.size());
        EXPECT_EQ(m.RecStart[0], shown.size() + SeparatorMark.size());
        if (cut) {
            const int noticeStart = static_cast<int>(c.shown + 2);
            EXPECT_TRUE(m.runs.contains(FormatRun{noticeStart, static_cast<int>(notice.size() - 2),
                                                  context.colorGrey, false, false}));
        }
    }
}
