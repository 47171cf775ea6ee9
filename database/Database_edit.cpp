#include "database/Database_edit.h"

#include "database/DatabaseFile.h"
#include "database/DatabaseState.h"
#include "database/RecordText.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/VbDate.h"
#include "foundation/api_text.h"

#include <QStringList>

#include <algorithm>

namespace Database {

QString NormalizeRecordBody(QStringView text)
{
    QString body = text.toString();
    body.replace(QLatin1Char('\t'), QLatin1Char(' '));
    body = RecordText::NormalizeParamLines(body);
    const QString paragraphBreak = QStringLiteral("\r\n\r\n");
    QStringList paragraphs;
    for (const QString &paragraph : body.split(paragraphBreak)) {
        const QString trimmed = api::TrimChars(paragraph, u" \r\n\t");
        if (!trimmed.isEmpty())
            paragraphs << trimmed;
    }
    return paragraphs.join(paragraphBreak);
}

void RemoveRecordEvents(RecordIndex Index)
{
    State().indexes.Events.removeIf([Index](const clsEvent &event) { return event.DataId == Index; });
}

namespace {

// A body with nothing but a tags line that names no tag (what the tag strip leaves of a new
// record) holds nothing worth keeping.
bool holdsNothing(const QString &body)
{
    const QLatin1String marker("tags:");
    for (const QString &line : body.split(QStringLiteral("\r\n"))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!trimmed.startsWith(marker, Qt::CaseInsensitive))
            return false;
        for (const QString &tag : trimmed.mid(marker.size()).split(QLatin1Char(','))) {
            if (!tag.trimmed().isEmpty())
                return false;
        }
    }
    return true;
}

} // namespace

CommittedRecord CommitRecordText(QStringView text)
{
    DatabaseState &state = State();
    RecordIndex index = RecordIndex::fromNumber(state.CurrentRecord);
    if (state.CurrentRecord < 1 || !state.list.isValid(index)) {
        index = state.list.append(QString());
        state.CurrentRecord = index.number();
    }

    // A body must not hold the separator of the file's records, or it would read back as two.
    const QString body = DatabaseFile::BreakSeparator(NormalizeRecordBody(text));
    const bool emptied = holdsNothing(body);
    if (emptied) {
        RemoveRecordEvents(index);
        const QString oldBody = state.list.GetRecordText(index);
        state.list.Records[index.value()] = QChar(u'\0') + oldBody + QLatin1Char('\t') + VbDate::NowStamp();
    } else {
        state.list.Records[index.value()] = body + QLatin1Char('\t') + VbDate::NowStamp();
        RemoveRecordEvents(index);
        // The record's tags and parameters go after the lists an open may still be building; its
        // tags and values replace those of its earlier text, so that a word the auto-save caught
        // half typed is not offered after the record lost it.
        state.indexes.EnsureLists();
        state.indexes.ForgetRecord(index);
        state.indexes.IndexRecord(state.list, index,
                                  RecordIndexes::Tags | RecordIndexes::Params | RecordIndexes::Event);
        state.indexes.SortTagLists();
    }
    state.list.MoveKeyToTop(index);
    const bool unreadEventDate = std::any_of(state.indexes.Events.cbegin(), state.indexes.Events.cend(),
                                             [index](const clsEvent &event) {
                                                 return event.DataId == index && event.RunDate == 0.0;
                                             });
    return {index, emptied, unreadEventDate};
}

} // namespace Database
