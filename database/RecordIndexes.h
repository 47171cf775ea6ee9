#pragma once

#include "database/KeyedList.h"
#include "database/RecordIndex.h"
#include "database/RecordText.h"
#include "database/clsEvent.h"

#include <QList>
#include <QSet>
#include <QString>

class RecordList;

// The indexes built from the record bodies while a database is open: tags, parameter names,
// parameter values, sites (first lines) and reminders. They feed the editor's offers, the
// search drop-down and the reminder check. Nothing is removed from the tag, parameter and site
// indexes while the database stays open; the next open builds them anew.
class RecordIndexes {
public:
    // Tags as first met, key "_" & tag. The default tags go into TagNames only.
    KeyedList<QString> TagNames;
    KeyedList<QString> TagNames2;
    // Parameter names with the first letter in upper case, key "k" & the name as written.
    KeyedList<QString> ParamNames;
    // One (name as written, value) pair per value alternative; duplicates are kept.
    QList<ParamPair> ParamValues;
    // Site names, key "k" & site when added, "_" & site after SortCollection.
    KeyedList<QString> SiteNames;
    // One reminder per event line, in the order of indexing.
    QList<clsEvent> Events;

    [[nodiscard]] qsizetype ParamValueCount() const { return ParamValues.size(); }

    // Adds the tags of every "tags:" marker of the record string, found in any case and
    // anywhere in the text.
    void IndexRecordTags(const RecordList &records, RecordIndex index);
    // Adds the name and the value alternatives of every parameter line of the body.
    void IndexRecordParams(const RecordList &records, RecordIndex index);
    // Adds one reminder per "event:" marker; a value that is no date gives the zero date.
    void IndexRecordEvent(const RecordList &records, RecordIndex index);
    // Adds the record's first line, without a web-address prefix, as a site name.
    void IndexRecordSite(const RecordList &records, RecordIndex index);

    void AddParamValue(const QString &Name, const QString &Value);
    // Gives back the room that growing ParamValues reserved; called once after indexing.
    void TrimParamValues();
    void SortTagLists();
    // True when some pair of ParamValues has this name, compared without regard to case.
    [[nodiscard]] bool ParamExists(const QString &name) const;

    // Replaces the collection by its items sorted without regard to case, each under the key
    // "_" & item; of items with equal keys the first is kept.
    static void SortCollection(KeyedList<QString> &collection);

    // Empties every index.
    void clear();

private:
    // The text as a copy that shares its characters with an equal text indexed before, so that
    // names and values met many times are held once.
    [[nodiscard]] QString shared(QStringView text);

    // Texts of ParamValues met while indexing; dropped by TrimParamValues.
    QSet<QString> m_shared;
};
