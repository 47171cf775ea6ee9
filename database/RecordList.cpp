/*
 * Reads and rearranges the record strings of the open database, where each element is a body, a
 * TAB and a date stamp, and a leading U+0000 marks a deleted record. The accessors split an
 * element at its first TAB, giving the body as a view or a copy and the stamp as a date through
 * VbDate. An index outside Records yields empty text or 0 instead. MoveRecordToNewIndex builds on
 * append and MoveKeyToTop, so the moved record, its reminders and the display order all follow the
 * new index.
 */
#include "database/RecordList.h"

#include "database/clsEvent.h"
#include "foundation/VbDate.h"

namespace {

// The first character of a deleted record's string, ahead of its body.
constexpr QChar DeletedMark(u'\0');
// Ends the body; the date stamp follows it.
constexpr QChar BodyEnd(u'\t');

} // namespace

QString DisplayOrder::key(RecordIndex index)
{
    return QLatin1Char('k') + QString::number(index.value());
}

void DisplayOrder::moveToTop(RecordIndex index)
{
    const QString k = key(index);
    // A record not yet in the order only makes remove return false, so it still ends up on top and
    // is never held twice.
    m_list.remove(k);
    m_list.addFirst(k, index);
}

bool RecordList::isValid(RecordIndex index) const
{
    // Rejects negative indexes and those at or past the end before any Records.at call is made.
    return index.value() >= 0 && index.value() < Records.size();
}

QString RecordList::recordString(RecordIndex index) const
{
    return isValid(index) ? Records.at(index.value()) : QString();
}

RecordIndex RecordList::append(const QString &recordString)
{
    Records.append(recordString);
    return RecordIndex(static_cast<int>(Records.size() - 1));
}

bool RecordList::IsRecordDeleted(RecordIndex index) const
{
    return recordString(index).startsWith(DeletedMark);
}

QStringView RecordList::RecordBody(RecordIndex index, bool &deleted) const
{
    if (!isValid(index))
        return {};
    const QString &record = Records.at(index.value());
    const qsizetype tab = record.indexOf(BodyEnd);
    if (tab < 0)
        return {};
    if (record.startsWith(DeletedMark)) {
        deleted = true;
        // Skips the mark: for the mark, "ab", a TAB and a stamp, tab is 3 and the view holds the
        // two characters "ab".
        return QStringView(record).sliced(1, tab - 1);
    }
    return QStringView(record).left(tab);
}

QStringView RecordList::RecordBody(RecordIndex index) const
{
    // The caller of this overload never sees this flag.
    bool deleted = false;
    return RecordBody(index, deleted);
}

QString RecordList::GetRecordText(RecordIndex index, bool &deleted) const
{
    return RecordBody(index, deleted).toString();
}

QString RecordList::GetRecordText(RecordIndex index) const
{
    return RecordBody(index).toString();
}

double RecordList::GetRecordDate(RecordIndex index) const
{
    // The local copy keeps the string alive while StampToDate reads the view into it.
    const QString record = recordString(index);
    const qsizetype tab = record.indexOf(BodyEnd);
    if (tab < 0)
        return 0;
    return VbDate::StampToDate(QStringView(record).sliced(tab + 1));
}

QString RecordList::GetRecordDateText(RecordIndex index) const
{
    // Checked first so that a string without a TAB gives empty text, not the text of date 0.
    if (!recordString(index).contains(BodyEnd))
        return {};
    return VbDate::GeneralDateText(GetRecordDate(index));
}

void RecordList::MoveKeyToTop(RecordIndex index)
{
    RecOrder.moveToTop(index);
    Modified = true;
}

std::optional<RecordIndex> RecordList::IndexInList(RecordIndex index) const
{
    const qsizetype p = ShownRecordNumbers.indexOf(index);
    if (p < 0)
        return std::nullopt;
    // For a listing of 4, 7, 9: record 7 gives 9, record 9 gives 7, and a listing of only 4 gives
    // nothing.
    if (p < ShownRecordNumbers.size() - 1)
        return ShownRecordNumbers.at(p + 1);
    if (p > 0)
        return ShownRecordNumbers.at(p - 1);
    return std::nullopt;
}

std::optional<RecordIndex> RecordList::MoveRecordToNewIndex(RecordIndex index,
                                                            QList<clsEvent> &events)
{
    if (!isValid(index))
        return std::nullopt;
    // Copied before the slot is emptied, so that append gets the whole string.
    const QString record = Records.at(index.value());
    Records[index.value()] = QString();
    const RecordIndex moved = append(record);
    // Reminders are matched by DataId and pointed at the new index.
    for (clsEvent &event : events) {
        if (event.DataId == index)
            event.DataId = moved;
    }
    // Also sets Modified, so the changed order is written.
    MoveKeyToTop(moved);
    return moved;
}

void RecordList::clear()
{
    Records.clear();
    RecOrder.clear();
    Modified = false;
    ShownRecordNumbers.clear();
}
