#pragma once

#include "database/KeyedList.h"
#include "database/RecordIndex.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class clsEvent;

// The display order: record indexes, the first one on top, each held at most once under the
// key "k" followed by its decimal index (record 12 has the key k12). Records that are not in it
// are listed after the ordered ones.
class DisplayOrder {
public:
    using const_iterator = QList<RecordIndex>::const_iterator;

    [[nodiscard]] static QString key(RecordIndex index);

    // Appends the record; false when it is in the order already.
    bool add(RecordIndex index) { return m_list.add(key(index), index); }
    // Takes the record out; false when it was not in the order.
    bool remove(RecordIndex index) { return m_list.remove(key(index)); }
    // Puts the record on top, taking it out of its old place first.
    void moveToTop(RecordIndex index);

    [[nodiscard]] bool contains(RecordIndex index) const { return m_list.contains(key(index)); }
    [[nodiscard]] qsizetype count() const { return m_list.count(); }
    [[nodiscard]] bool isEmpty() const { return m_list.isEmpty(); }
    // Position 0 is the top.
    [[nodiscard]] RecordIndex at(qsizetype position) const { return m_list.at(position); }
    [[nodiscard]] const QList<RecordIndex> &items() const { return m_list.items(); }
    [[nodiscard]] const_iterator begin() const { return m_list.begin(); }
    [[nodiscard]] const_iterator end() const { return m_list.end(); }
    void clear() { m_list.clear(); }

private:
    KeyedList<RecordIndex> m_list;
};

// The records of the open database and their display order.
//
// Each element of Records is a record string: the body, one TAB, the 4-character date stamp of
// its last commit. An element is in one of three states:
// - live: the body does not start with U+0000;
// - deleted: the body starts with U+0000; it keeps its index and text until compaction;
// - vacant: the empty text, left behind when a record moved to a new index; never listed.
// Elements are only appended or changed in place while the database is open.
class RecordList {
public:
    QStringList Records;
    DisplayOrder RecOrder;
    // The display order changed and has not been written since.
    bool Modified = false;
    // The records in the order the records view last listed them.
    QList<RecordIndex> ShownRecordNumbers;

    [[nodiscard]] bool isValid(RecordIndex index) const;

    // The whole record string; empty outside the list.
    [[nodiscard]] QString recordString(RecordIndex index) const;

    // Appends a record string; returns its index.
    RecordIndex append(const QString &recordString);

    [[nodiscard]] bool IsRecordDeleted(RecordIndex index) const;

    // The body, the text before the first TAB, without its deleted mark. When the record is
    // deleted, deleted is set to true; it is never set to false here, so that one flag can
    // collect several records. Empty for a vacant slot, an index outside the list or a record
    // string without a TAB.
    [[nodiscard]] QString GetRecordText(RecordIndex index, bool &deleted) const;
    [[nodiscard]] QString GetRecordText(RecordIndex index) const;
    // The same body as a view into Records, valid while the record string is unchanged.
    [[nodiscard]] QStringView RecordBody(RecordIndex index, bool &deleted) const;
    [[nodiscard]] QStringView RecordBody(RecordIndex index) const;

    // The date stamp of the record's last commit (the text after the first TAB) as a date:
    // days since 1899-12-30 with the time as the fraction; 0 outside the list, for a record
    // string without a TAB and for a stamp that holds no valid date.
    [[nodiscard]] double GetRecordDate(RecordIndex index) const;
    // The same date as general date text (the user's short date and time); empty outside the
    // list and for a record string without a TAB.
    [[nodiscard]] QString GetRecordDateText(RecordIndex index) const;

    // Removes the record from the order if there, then puts it on top; sets Modified.
    void MoveKeyToTop(RecordIndex index);

    // The listed record next to the given one in ShownRecordNumbers: the following one, or
    // the one before when it is the last listed; nothing when it is not listed or alone.
    [[nodiscard]] std::optional<RecordIndex> IndexInList(RecordIndex index) const;

    // The record-side steps of "Move to Top": the record moves to a new index at the end,
    // its old element becomes a vacant slot, the reminders that pointed at it follow, and the
    // new index goes on top of the order (the old key stays, pointing at the vacant slot).
    // Returns the new index, or nothing when the index is outside the list. The caller saves
    // and lists the records again.
    std::optional<RecordIndex> MoveRecordToNewIndex(RecordIndex index, QList<clsEvent> &events);

    // Empties the list, the order and the listing, and clears Modified.
    void clear();
};
