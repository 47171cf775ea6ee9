// The indexes against the way the program built them before it read each record in one pass and
// held parameter names and values once: every part searched for on its own with the library's
// case-blind search, and the lists sorted through api::SortText. Every reader of the indexes (the
// editor's pick lists, the tag strip, the search drop-down, ParamExists, the reminders) must see
// exactly what it saw then, after an open and after a commit, a deletion and a restore; except
// that a commit now first takes back the tags and parameter values the record gave before.
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/Database_delete.h"
#include "database/Database_edit.h"
#include "database/ModelContext.h"
#include "database/RecordIndexes.h"
#include "database/RecordList.h"
#include "foundation/SettingKeys.h"
#include "foundation/VbConv.h"
#include "foundation/VbDate.h"
#include "foundation/api_sort.h"
#include "foundation/api_text.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QHash>
#include <QLocale>
#include <QStringMatcher>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString Password = QStringLiteral("indexes as before");

// The former indexing, kept here as the measure.
struct FormerIndexes {
    KeyedList<QString> TagNames;
    KeyedList<QString> TagNames2;
    KeyedList<QString> ParamNames;
    QList<ParamPair> ParamValues;
    KeyedList<QString> SiteNames;
    QList<clsEvent> Events;
    // The record each pair of ParamValues came from (-1: a default), the tags each record gave
    // and the default tags.
    QList<int> ValueOwners;
    QHash<int, QStringList> GivenTags;
    QStringList DefaultTags;

    template <typename Use>
    static void forEachMarkedValue(const QString &record, const QString &marker, Use use)
    {
        const QStringMatcher matcher(marker, Qt::CaseInsensitive);
        qsizetype p = matcher.indexIn(record, 0);
        while (p >= 0) {
            const qsizetype from = p + marker.size();
            qsizetype end = from;
            while (end < record.size() && record.at(end) != u'\r' && record.at(end) != u'\n'
                   && record.at(end) != u'\t')
                ++end;
            const QStringView value = RecordText::TrimmedBlanks(QStringView(record).sliced(from, end - from));
            if (!value.isEmpty())
                use(value);
            p = matcher.indexIn(record, from);
        }
    }

    void tags(const RecordList &records, RecordIndex index)
    {
        forEachMarkedValue(records.recordString(index), QStringLiteral("tags:"), [&](QStringView value) {
            for (const QStringView piece : value.tokenize(u',')) {
                const QStringView tag = RecordText::TrimmedBlanks(piece);
                if (tag.isEmpty())
                    continue;
                GivenTags[index.value()].append(tag.toString());
                const QString key = u'_' + tag.toString();
                if (!TagNames.contains(key))
                    TagNames.add(key, tag.toString());
                if (!TagNames2.contains(key))
                    TagNames2.add(key, tag.toString());
            }
        });
    }

    void params(const RecordList &records, RecordIndex index)
    {
        const QStringView body = records.RecordBody(index);
        if (!body.contains(QLatin1StringView(": ")))
            return;
        for (const QStringView line : body.tokenize(QLatin1StringView("\r\n"), Qt::SkipEmptyParts)) {
            QString name;
            QString value;
            if (!RecordText::ParseParamLine(line, name, value))
                continue;
            ParamNames.add(u'k' + name, api::Capitalize(name));
            for (const QStringView piece : QStringView(value).tokenize(u',')) {
                const QStringView alternative = RecordText::TrimmedBlanks(piece);
                if (!alternative.isEmpty()) {
                    ParamValues.append({name, alternative.toString()});
                    ValueOwners.append(index.value());
                }
            }
        }
    }

    void event(const RecordList &records, RecordIndex index)
    {
        forEachMarkedValue(records.recordString(index), QStringLiteral("event:"), [&](QStringView value) {
            clsEvent event;
            event.RunDate = VbConv::CDate(value).value_or(0.0);
            event.DataId = index;
            Events.append(event);
        });
    }

    void site(const RecordList &records, RecordIndex index)
    {
        QStringView text = records.RecordBody(index).left(75);
        for (const char *prefix : {"http://www.", "https://www.", "https://", "http://", "ftp://", "www."}) {
            if (text.startsWith(QLatin1StringView(prefix))) {
                text = text.sliced(qsizetype(qstrlen(prefix)));
                break;
            }
        }
        const qsizetype cr = text.indexOf(u'\r');
        if (cr >= 0)
            text = text.left(cr);
        const QStringView site = text.left(63);
        if (!RecordText::TrimmedBlanks(site).isEmpty())
            SiteNames.add(u'k' + site.toString(), site.toString());
    }

    static void sort(KeyedList<QString> &collection)
    {
        QStringList texts = collection.items();
        api::SortText(texts);
        KeyedList<QString> sorted;
        for (const QString &text : std::as_const(texts))
            sorted.add(u'_' + text, text);
        collection = std::move(sorted);
    }

    void removeEvents(RecordIndex index)
    {
        Events.removeIf([index](const clsEvent &event) { return event.DataId == index; });
    }

    // What an open did: every live record indexed, the default tags added, the lists sorted.
    void open(const RecordList &records, const QStringList &defaultParams, const QStringList &defaultTags)
    {
        for (const QString &name : defaultParams)
            ParamNames.add(u'k' + name, name);
        for (qsizetype i = 0; i < records.Records.size(); ++i) {
            const QString &record = records.Records.at(i);
            if (record.isEmpty() || record.front() == QChar(u'\0') || record.front() == QChar(u'\t'))
                continue;
            const RecordIndex index{int(i)};
            tags(records, index);
            params(records, index);
            event(records, index);
            site(records, index);
        }
        for (const QString &tag : defaultTags) {
            ParamValues.append({QStringLiteral("Tags"), tag});
            ValueOwners.append(-1);
            TagNames.add(u'_' + tag, tag);
        }
        DefaultTags = defaultTags;
        sort(TagNames);
        sort(TagNames2);
        sort(SiteNames);
    }

    // Takes back what the record gave: its parameter values, and each of its tags that no other
    // record gives (a default tag stays in TagNames).
    void forget(RecordIndex index)
    {
        for (qsizetype i = ValueOwners.size() - 1; i >= 0; --i) {
            if (ValueOwners.at(i) == index.value()) {
                ValueOwners.removeAt(i);
                ParamValues.removeAt(i);
            }
        }
        const QStringList given = GivenTags.take(index.value());
        for (const QString &tag : given) {
            const bool held = std::any_of(GivenTags.cbegin(), GivenTags.cend(), [&](const QStringList &tags) {
                return tags.contains(tag, Qt::CaseInsensitive);
            });
            if (held)
                continue;
            TagNames2.remove(u'_' + tag);
            if (!DefaultTags.contains(tag, Qt::CaseInsensitive))
                TagNames.remove(u'_' + tag);
        }
    }

    // What a commit of a body does: the record's earlier part taken back, its new one added.
    void commit(const RecordList &records, RecordIndex index)
    {
        forget(index);
        tags(records, index);
        params(records, index);
        removeEvents(index);
        event(records, index);
        sort(TagNames);
        sort(TagNames2);
    }
};

QList<ParamPair> pairsOf(const ParamValueList &values)
{
    QList<ParamPair> pairs;
    for (qsizetype i = 0; i < values.size(); ++i)
        pairs.append(values.at(i));
    return pairs;
}

QStringList itemsOf(const KeyedList<QString> &list)
{
    return list.items();
}

QStringList itemsOf(const KeyedList<QString, TextList> &list)
{
    return list.items().toList();
}

// Each list gives the same items in the same order and knows the same keys.
template <typename Now>
void expectSameList(const Now &now, const KeyedList<QString> &before, const char *list)
{
    EXPECT_EQ(itemsOf(now), before.items()) << list;
    for (const QString &item : before.items()) {
        for (const QChar prefix : {u'_', u'k'}) {
            const QString key = prefix + item.toUpper();
            EXPECT_EQ(now.contains(key), before.contains(key)) << list << ' ' << key.toStdString();
        }
    }
}

void expectSame(const RecordIndexes &now, const FormerIndexes &before)
{
    expectSameList(now.TagNames, before.TagNames, "TagNames");
    expectSameList(now.TagNames2, before.TagNames2, "TagNames2");
    expectSameList(now.ParamNames, before.ParamNames, "ParamNames");
    expectSameList(now.SiteNames, before.SiteNames, "SiteNames");
    EXPECT_EQ(pairsOf(now.ParamValues), before.ParamValues);

    // Every name as written, in other cases, and names never met: the same answers.
    QStringList names{QStringLiteral("nobody"), QStringLiteral("Url"), QString()};
    for (const ParamPair &pair : before.ParamValues)
        names << pair.Name << pair.Name.toUpper() << pair.Name.toLower();
    for (const QString &name : std::as_const(names)) {
        const bool existed = std::any_of(before.ParamValues.cbegin(), before.ParamValues.cend(),
                                         [&](const ParamPair &pair) { return pair.Name.compare(name, Qt::CaseInsensitive) == 0; });
        EXPECT_EQ(now.ParamExists(name), existed) << name.toStdString();
        QStringList values;
        for (const ParamPair &pair : before.ParamValues) {
            if (pair.Name.compare(name, Qt::CaseInsensitive) == 0)
                values << pair.Value;
        }
        EXPECT_EQ(now.ParamValues.valuesOf(name), values) << name.toStdString();
    }

    ASSERT_EQ(now.Events.size(), before.Events.size());
    for (qsizetype i = 0; i < now.Events.size(); ++i) {
        EXPECT_EQ(now.Events[i].DataId, before.Events[i].DataId) << i;
        EXPECT_DOUBLE_EQ(now.Events[i].RunDate, before.Events[i].RunDate) << i;
        EXPECT_FALSE(now.Events[i].OK) << i;
    }
}

QString record(const QString &body)
{
    return body + u'\t' + VbDate::DateToStamp(45306.25);
}

// Names in several cases and spellings, duplicates, hidden values, tags with blanks, case and
// letters that fold or lower differently, reminders with and without a date, sites with and
// without a web-address prefix, lone line breaks, markers after the TAB, deleted records and
// vacant slots.
QStringList variedRecords()
{
    return {
        record(QStringLiteral("Shop\r\nTags: Home, work ,, Home\r\nLogin: jane, Jane ,\r\nPassword*: s3cret")),
        record(QStringLiteral("https://www.Example.com/login\r\nlogin: JANE\r\ntags: home, \u00c4rger, \u00e4rger")),
        record(QStringLiteral("http://shop.example\r\nTAGS:Work,  Car \r\nEvent: 3/4/2027 10:30 AM\r\nevent: no date")),
        record(QStringLiteral("www.site.example\r\nUser name: bob\r\n12: 30\r\nMy old card: 1\r\nUrl:")),
        record(QStringLiteral("ftp://files.example\r\nsee mytags: x\r\nnote: with: two colons\r\nA:b: c")),
        record(QStringLiteral("Note\r\nTag\u017f: longs\r\nKey: a\rb: c\nd: e\r\n\r\nPIN*: 1, 2, 1")),
        record(QStringLiteral("\u0130stanbul trip\r\nTags: \u0130zmir, izmir, IZMIR, zebra, Zebra, _x")),
        QStringLiteral("Inline tags:\tTags: after the tab\r\nEvent: 1/2/2027") + VbDate::DateToStamp(45306.25),
        record(QStringLiteral("   \r\nLogin:   \r\nPassword: , ,\r\nHidden*: a,b\r\nhidden*: B\r\nHIDDEN*: c")),
        record(QStringLiteral("same SITE\r\nEVENT:12/31/2026\r\nEvent: 1/2/2027 9:00 AM")),
        record(QStringLiteral("Same site\r\nTags:")),
        QChar(u'\0') + record(QStringLiteral("Deleted\r\nTags: gone\r\nLogin: old\r\nEvent: 5/5/2027")),
        QString(),
        record(QString()),
        record(QStringLiteral("http://www.\r\nTags:  ,  ,\r\nRemark:x: y")),
        record(QStringLiteral("Apple\r\napple\r\nTags: apple, Apple, APPLE, \u00e1pple")),
        record(QStringLiteral("Odd breaks\r\r\nName one: v\n\r\nName two: w\r\n\r\n\nx: y\r\nLast: z\r")),
    };
}

class RecordIndexesAsBefore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        mdlLocalize::LoadLanguage(0);
        mdlINI::SetOption(Setting::DefaultParams, QStringLiteral("Login, Extra"));
        mdlINI::SetOption(Setting::DefaultTags, QStringLiteral("home, Default"));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

    void open()
    {
        state.ResetDatabaseState();
        const Database::OpenOutcome opened = Database::ReadDatabase(path(), Password, false, [](qint64) {});
        ASSERT_EQ(opened.result, Database::OpenResult::Opened);
        static_cast<void>(Database::LoadRecords(opened));
    }

    QString path() const { return dir.filePath(QStringLiteral("indexes.dat")); }

    QTemporaryDir dir;
    ModelContextGuard ctx;
    DatabaseState &state = ctx->database;

private:
    QLocale m_saved;
};

TEST_F(RecordIndexesAsBefore, OpenCommitDeleteAndRestoreIndexAsBefore)
{
    const QStringList records = variedRecords();
    state.list.Records = records;
    ASSERT_FALSE(Database::WriteDatabase(std::nullopt, path(), Password, false, true).path.isEmpty());
    open();
    ASSERT_EQ(state.list.Records, records);

    FormerIndexes before;
    before.open(state.list, {QStringLiteral("Login"), QStringLiteral("Extra")},
                {QStringLiteral("home"), QStringLiteral("Default")});
    ASSERT_GE(before.TagNames.count(), 10);
    ASSERT_GE(before.ParamValues.size(), 15);
    ASSERT_GE(before.Events.size(), 5);
    ASSERT_GE(before.SiteNames.count(), 10);
    {
        SCOPED_TRACE("open");
        expectSame(Database::IndexLists(), before);
    }

    // Commits of an existing record, a new one and one emptied, then a deletion and a restore.
    const struct {
        int recordNumber; // 0: a new record
        const char16_t *body;
    } commits[] = {
        {1, u"Shop again\r\nTags: NEWTAG, home, \u00c4RGER\r\nlogin: Zed\r\nEvent: 6/7/2027 8:00 AM"},
        {0, u"Fresh\r\nTAGS: fresh, Work\r\nNew name: v1, V1\r\nevent: 7/8/2027"},
        {3, u"http://shop.example\r\nno more tags"},
        {11, u""},
    };
    int steps = 0;
    for (const auto &c : commits) {
        SCOPED_TRACE(QString::fromUtf16(c.body).toStdString());
        state.CurrentRecord = c.recordNumber;
        const Database::CommittedRecord committed = Database::CommitRecordText(QString::fromUtf16(c.body));
        if (committed.emptied)
            before.removeEvents(committed.index);
        else
            before.commit(state.list, committed.index);
        expectSame(state.indexes, before);
        ++steps;
    }
    // The record with two reminders.
    const RecordIndex reminded(9);
    ASSERT_EQ(std::count_if(before.Events.cbegin(), before.Events.cend(),
                            [&](const clsEvent &event) { return event.DataId == reminded; }),
              2);
    static_cast<void>(Database::MarkRecordsDeleted({reminded}));
    ASSERT_TRUE(state.list.IsRecordDeleted(reminded));
    before.removeEvents(reminded);
    {
        SCOPED_TRACE("deleted");
        expectSame(state.indexes, before);
    }
    static_cast<void>(Database::RestoreRecords({reminded}));
    ASSERT_FALSE(state.list.IsRecordDeleted(reminded));
    before.event(state.list, reminded);
    {
        SCOPED_TRACE("restored");
        expectSame(state.indexes, before);
    }
    EXPECT_EQ(steps, 4);
}

// The tag, parameter and site lists an open builds on the side come out as the lists built at
// once, whether a committed record comes before or after they are taken; a lock drops them.
TEST_F(RecordIndexesAsBefore, ListsBuiltLaterEqualListsBuiltAtOnce)
{
    state.list.Records = variedRecords();
    ASSERT_FALSE(Database::WriteDatabase(std::nullopt, path(), Password, false, true).path.isEmpty());
    const struct {
        const char *name;
        bool takenFirst;
        int recordNumber; // 0: a new record
    } cases[] = {
        {"taken, then a record changed", true, 2},
        {"a record changed, then taken", false, 2},
        {"taken, then a new record", true, 0},
        {"a new record, then taken", false, 0},
    };
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        ASSERT_TRUE(state.indexes.ListsPending());
        FormerIndexes before;
        before.open(state.list, {QStringLiteral("Login"), QStringLiteral("Extra")},
                    {QStringLiteral("home"), QStringLiteral("Default")});
        if (c.takenFirst)
            static_cast<void>(Database::IndexLists());
        state.CurrentRecord = c.recordNumber;
        const Database::CommittedRecord committed = Database::CommitRecordText(
            QStringLiteral("http://later.example\r\nTags: Later, HOME\r\nLate name: v1, v2\r\nEvent: 6/7/2027"));
        before.commit(state.list, committed.index);
        EXPECT_FALSE(state.indexes.ListsPending());
        expectSame(Database::IndexLists(), before);
        ++reached;
    }
    EXPECT_EQ(reached, 4);

    open();
    ASSERT_TRUE(state.indexes.ListsPending());
    state.ResetDatabaseState();
    EXPECT_FALSE(state.indexes.ListsPending());
    const RecordIndexes &locked = Database::IndexLists();
    EXPECT_TRUE(locked.TagNames.isEmpty());
    EXPECT_TRUE(locked.ParamNames.isEmpty());
    EXPECT_EQ(locked.ParamValueCount(), 0);
    EXPECT_TRUE(locked.SiteNames.isEmpty());
}

// The lists' sort gives the order api::SortText gives, equal keys included, for texts whose
// lower case is longer, folds differently or ties, that share long beginnings or hold NUL; for
// texts held as strings and in one buffer alike.
TEST_F(RecordIndexesAsBefore, SortedListsAsBefore)
{
    const QStringList texts{QStringLiteral("b"),       QStringLiteral("B"),      QStringLiteral("\u0130zmir"),
                            QStringLiteral("izmir"),   QStringLiteral("_x"),     QStringLiteral("a b"),
                            QStringLiteral("A"),       QStringLiteral("\u00e4"), QStringLiteral("\u00c4x"),
                            QStringLiteral("ab"),      QStringLiteral("a"),      QStringLiteral("Z"),
                            QStringLiteral("\u017f"),  QStringLiteral("s"),      QStringLiteral("S2"),
                            QStringLiteral("zz"),      QStringLiteral("10"),     QStringLiteral("9"),
                            QStringLiteral("note number 123456789"), QStringLiteral("Note Number 123456788"),
                            QStringLiteral("note number 1234"),      QStringLiteral("note number 1234\u00e4"),
                            QStringView(u"ab\0c", 4).toString(), QStringView(u"ab\0", 3).toString()};
    int lists = 0;
    for (qsizetype n = 1; n <= texts.size(); ++n) {
        // Each prefix of the texts, under keys that do not dedupe them, and rotated.
        for (qsizetype shift = 0; shift < n; ++shift) {
            KeyedList<QString> now;
            KeyedList<QString, TextList> inOneBuffer;
            for (qsizetype i = 0; i < n; ++i) {
                const QString &text = texts[(i + shift) % n];
                now.add(QStringLiteral("k%1").arg(i), text);
                inOneBuffer.add(QStringLiteral("k%1").arg(i), text);
            }
            KeyedList<QString> before = now;
            RecordIndexes::SortCollection(now);
            RecordIndexes::SortCollection(inOneBuffer);
            FormerIndexes::sort(before);
            expectSameList(now, before, "sorted");
            expectSameList(inOneBuffer, before, "sorted in one buffer");
            ++lists;
        }
    }
    EXPECT_EQ(lists, int(texts.size() * (texts.size() + 1) / 2));
}

} // namespace
