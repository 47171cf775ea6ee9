#pragma once

#include "database/KeyedList.h"
#include "database/RecordIndex.h"
#include "database/RecordText.h"
#include "database/TextList.h"
#include "database/TextPool.h"
#include "database/clsEvent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QTimer>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class RecordList;

// One (name as written, value) pair per value alternative of the parameter lines, in the order
// met; duplicates are kept. Each name and each value is held once and a pair holds their numbers.
// The record each pair came from (NoOwner for the default values) is held once for each run of
// pairs from one record, so that a record's pairs can be dropped when it is indexed again.
class ParamValueList {
public:
    static constexpr int NoOwner = -1;

    void append(QStringView name, QStringView value, int owner = NoOwner) { append(nameNumber(name), value, owner); }
    // The number of the name as written, for appending several values under it.
    [[nodiscard]] int nameNumber(QStringView name);
    void append(int name, QStringView value, int owner);
    // Drops the pairs that came from this record.
    void removeOwner(int owner);
    [[nodiscard]] qsizetype size() const { return qsizetype(m_pairs.size()); }
    [[nodiscard]] ParamPair at(qsizetype position) const;
    // True when some pair has this name, compared without regard to case.
    [[nodiscard]] bool containsName(const QString &name) const;
    // The values of the pairs whose name equals this one without regard to case, in order.
    [[nodiscard]] QStringList valuesOf(const QString &name) const;

    void reserve(qsizetype pairs);
    // Gives back the room reserved beyond the pairs held.
    void squeeze();
    void clear();

private:
    struct Pair {
        int name;
        int value;
    };
    // The next `pairs` pairs came from the record `owner`.
    struct OwnerRun {
        int owner;
        int pairs;
    };

    TextPool m_names;
    TextPool m_values;
    std::vector<int> m_nameUses; // pairs per name number
    std::vector<Pair> m_pairs;
    std::vector<OwnerRun> m_owners;
};

// The indexes built from the record bodies while a database is open: tags, parameter names,
// parameter values, sites (first lines) and reminders. They feed the editor's offers, the
// search drop-down and the reminder check. The tags and parameter values of a record that is
// indexed again replace those it gave before, and a tag that no record gives any more leaves the
// tag lists (a default tag stays in TagNames); parameter names and sites only grow while the
// database stays open. The next open builds them all anew.
//
// An open builds the reminders at once and the other lists (tags, parameters, sites) in slices
// while the program is idle, so that the records show first; EnsureLists finishes them at once
// when they are needed before that.
class RecordIndexes {
public:
    RecordIndexes();
    ~RecordIndexes();
    RecordIndexes(const RecordIndexes &) = delete;
    RecordIndexes &operator=(const RecordIndexes &) = delete;

    // What IndexRecord adds; any combination.
    enum Part : unsigned { Tags = 1, Params = 2, Event = 4, Site = 8, AllParts = 15 };

    // Tags as first met, key "_" & tag. The default tags go into TagNames only.
    KeyedList<QString> TagNames;
    KeyedList<QString> TagNames2;
    // Parameter names with the first letter in upper case, key "k" & the name as written.
    KeyedList<QString> ParamNames;
    ParamValueList ParamValues;
    // Site names, key "k" & site when added, "_" & site after SortCollection; one a record, in
    // one buffer.
    KeyedList<QString, TextList> SiteNames;
    // One reminder per event line, in the order of indexing.
    QList<clsEvent> Events;

    [[nodiscard]] qsizetype ParamValueCount() const { return ParamValues.size(); }

    // Adds the parts of the record to the indexes in one pass over its text:
    // - Tags: the tags of every "tags:" marker of the record string, found in any case and
    //   anywhere in the text;
    // - Params: the name and the value alternatives of every parameter line of the body;
    // - Event: one reminder per "event:" marker; a value that is no date gives the zero date;
    // - Site: the record's first line, without a web-address prefix.
    // Tags and parameter values are filed under the record; ForgetRecord drops them again.
    void IndexRecord(const RecordList &records, RecordIndex index, unsigned parts);
    void IndexRecordTags(const RecordList &records, RecordIndex index) { IndexRecord(records, index, Tags); }
    void IndexRecordParams(const RecordList &records, RecordIndex index) { IndexRecord(records, index, Params); }
    void IndexRecordEvent(const RecordList &records, RecordIndex index) { IndexRecord(records, index, Event); }
    void IndexRecordSite(const RecordList &records, RecordIndex index) { IndexRecord(records, index, Site); }
    // The reminders of every record that is no vacant slot, appended in record order as
    // IndexRecordEvent gives them one record after the other; the records are read in ranges side
    // by side.
    void IndexEventsOfAll(const RecordList &records);

    // Drops the tags and the parameter values the record gave, before it is indexed anew.
    void ForgetRecord(RecordIndex index);

    void AddParamValue(QStringView Name, QStringView Value);
    // A tag offered whether or not a record holds it: in TagNames (not TagNames2) and among the
    // values of the parameter "Tags".
    void AddDefaultTag(const QString &tag);
    // Room for the indexes of this many records, taken before an open indexes them all.
    void reserve(qsizetype records);
    void SortTagLists();
    // True when some pair of ParamValues has this name, compared without regard to case.
    [[nodiscard]] bool ParamExists(const QString &name) const { return ParamValues.containsName(name); }

    // Replaces the collection by its items sorted without regard to case, each under the key
    // "_" & item; of items with equal keys the first is kept.
    static void SortCollection(KeyedList<QString> &collection);
    static void SortCollection(KeyedList<QString, TextList> &collection);

    // Builds the tag, parameter and site lists of these records as an open has them (the default
    // parameter names first, then what the live records hold, then the default tags, a
    // parameter value of "Tags" each; the tag and site lists sorted) from a copy of the record
    // strings (shared, not copied: a changed record gets a string of its own), a slice of
    // records per turn of the event loop; the built lists then replace the present ones.
    void BuildListsLater(const QStringList &records, const QStringList &defaultParams, const QStringList &defaultTags);
    // True while lists started by BuildListsLater are not in place yet.
    [[nodiscard]] bool ListsPending() const { return m_pending != nullptr; }
    // Builds the rest of the lists started by BuildListsLater at once and puts them in place.
    void EnsureLists();
    // One turn of the build started by BuildListsLater: the next records up to the given count,
    // then, after the last, the lists put in place.
    void BuildListsStep(qsizetype records);

    // Empties every index; lists still being built are waited for and dropped.
    void clear();

private:
    struct PendingLists;

    // Gives back the room reserved beyond what every index holds.
    void squeeze();
    void addTags(QStringView value, std::vector<int> &uses);
    void addParamLine(QStringView line, int owner);
    void addSite(QStringView body);
    // The number of the tag's case-blind key.
    int tagKey(QStringView tag);
    // Files the tag keys under the record, after those it gave already.
    void fileRecordTags(int record, const std::vector<int> &keys);
    // Drops the tag keys filed under the record and returns them.
    std::vector<int> takeRecordTags(int record);

    // Tag spellings met, each with the number of its case-blind key; per key the records that
    // hold it (one use per occurrence) and whether it is a default tag.
    TextPool m_tagsSeen;
    std::vector<int> m_tagKeyOf;
    TextPool m_tagKeys;
    std::vector<int> m_tagUses;
    std::vector<bool> m_defaultTag;
    // The tag keys each record gave, one per occurrence: the runs of the records one after
    // another in one array, each record's run found by its index. The run of a record indexed
    // again moves to the end; the array is written anew once most of it is left behind.
    struct TagRun {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
    };
    std::vector<int> m_recordTagKeys;
    std::vector<TagRun> m_recordTagRuns;
    qsizetype m_unusedTagKeys = 0;
    // Parameter name spellings indexed already: a spelling met again is in ParamNames.
    TextPool m_paramNamesSeen;
    std::unique_ptr<PendingLists> m_pending;
    // Runs BuildListsStep while lists are pending; made by the first BuildListsLater.
    std::unique_ptr<QTimer> m_buildTimer;
};
