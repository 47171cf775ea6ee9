#pragma once

#include "app/LinkTable.h"
#include "app/RunPainter.h"
#include "app/mdlMain_links.h"
#include "foundation/Msg.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class RecordList;

namespace mdlMain {

// One coloured occurrence of a search word in the view.
struct SearchMatch {
    int start = 0;
    int length = 0;

    // The packed form offset + length / 1000 that other parts step through.
    [[nodiscard]] double encoded() const { return start + length / 1000.0; }
    friend auto operator<=>(const SearchMatch &, const SearchMatch &) = default;
};

// Sorts the search matches by offset, then by length.
void QuickSortText(QList<SearchMatch> &values);

// What a rendering lists.
struct ViewList {
    enum class Kind { Text, Array, FileInfo };
    Kind kind = Kind::Text;
    // Kind::Text: the search text ("" lists all records).
    QString text;
    // Kind::Array: record numbers.
    QList<int> records;

    [[nodiscard]] static ViewList search(const QString &text) { return {Kind::Text, text, {}}; }
    [[nodiscard]] static ViewList array(const QList<int> &records) { return {Kind::Array, {}, records}; }
    [[nodiscard]] static ViewList fileInfo() { return {Kind::FileInfo, {}, {}}; }
};

struct ViewRequest {
    ViewList list;
    // A record number + 1 that is listed even when it does not match; the caret goes to its
    // start. 0: none.
    int keepRecord = 0;
    // Above 0: the caret goes to this offset instead.
    int caretPos = 0;
    // Walk the list from its first entry to its last (else from the last to the first).
    bool ascending = false;
    // When given, the list that is walked; a search text still filters it.
    std::optional<QList<int>> subset;
};

// What the last search's filter found, so that a search that only adds to it (one more letter
// typed, one more word) tests only the records that matched before. Valid while the record
// strings are the very same (the memo shares them: a change to the list detaches it from them).
struct FilterMemo {
    QStringList records;
    QStringList words;
    bool ascending = false;
    std::optional<QList<int>> subset;
    // Steps of the walk below `scanned` whose record string holds every word, in walk order.
    QList<qsizetype> matched;
    qsizetype scanned = 0;
    bool valid = false;
};

// What a rendering reads besides the request.
struct ViewContext {
    const RecordList *records = nullptr;
    // List deleted records only (else live records only).
    bool showingDeleted = false;
    DomainEndings endings;
    // Text of the database information page.
    QString fileInfoText;
    // Now and the reminder cut-off, as dates.
    double now = 0;
    double eventCutoff = 0;
    // Deleted records and acknowledged reminders.
    QColor colorGrey = QColor(102, 102, 102);
    // The filter's memory between searches; none: every search tests every record.
    FilterMemo *memo = nullptr;
    // The line that ends a record shown cut, given how many characters are not shown.
    std::function<QString(qsizetype notShown)> cutNotice;
};

inline const QColor ColorDarkBlue{0, 0, 204};
inline const QColor ColorTeal{0, 150, 150};
inline const QColor ColorRed{255, 0, 0};
inline const QColor ColorLightBlue{100, 180, 255};

// Status messages of a rendering.

// At most this many records per rendering, and coloured occurrences per search word.
inline constexpr int MaxShownRecords = 1000;
inline constexpr int MaxMatchesPerWord = 100;
// A longer record is shown cut, about this long, with a notice after it: the view lays out and
// writes what it shows, and a key that reaches its end (Ctrl+End) would otherwise take seconds.
// The record itself is never changed; the editor shows it whole.
inline constexpr qsizetype LongestShownRecord = 2'000'000;

// Written after each record in the display text; the view shows a separator line there.
inline const QString SeparatorMark = QString(5, u'~');
// Between records in ViewText: the same length as the separator in the view.
inline const QString ViewTextSeparator = QStringLiteral("\r\n\t\r\n");

// What laying out the rest of a rendering's records reads: the listed records not laid out yet
// and the rendering's settings. Never changed once made, so copies of a model share it.
struct ViewPending;

// How far the colouring of one search word has come through ViewText.
struct WordProgress {
    // Where the next occurrence is looked for, and the occurrences found so far.
    qsizetype from = 0;
    int found = 0;
    // Start of the mask the last occurrence coloured (-1: none).
    int lastMask = -1;
};

// The result of a rendering, before it is written into the view. Offsets of ViewText, the
// display text, the view, the spans and the runs agree.
//
// A model may be whole or laid out down to some record: the records are chosen and counted at
// once, while texts, offsets, links, runs, masks and matches cover the records laid out so far,
// in their order. ExtendView lays out more; the parts already laid out never change.
struct ViewModel {
    // Display texts joined by SeparatorMark, plus one trailing.
    QString displayText;
    // Offsets in displayText where a separator stands (each 5 characters).
    QList<int> separatorOffsets;
    // Plain texts joined by ViewTextSeparator.
    QString ViewText;
    // By record number: first offset and exclusive end of the record in the view; -1 when not
    // listed or not laid out yet.
    QList<int> RecStart;
    QList<int> RecEnd;
    QList<int> ShownRecordNumbers;
    // By record number, for records shown with another length than stored.
    QHash<int, QList<TextEdit>> edits;
    LinkTable links;
    QList<FormatRun> runs;
    QStringList searchWords;
    QList<SearchMatch> SearchMatches;
    // The masked values, as MaskedValueSpans finds them.
    QList<SearchMatch> masks;
    int NoteCount = 0;
    bool truncated = false;
    bool FileInfoShown = false;
    // Message for the status line (with NoteCount as %1).
    Msg statusMessage = Msg::RecordCount;
    // Offset the caret goes to.
    int caretTarget = 0;

    // The records still to lay out; none once the model is whole.
    std::shared_ptr<const ViewPending> pending;
    // Listed records laid out so far, and each search word's progress.
    qsizetype laidOut = 0;
    QList<WordProgress> wordProgress;

    [[nodiscard]] bool whole() const { return !pending; }
    // Every coloured occurrence is found: the model is whole, or each word has its most.
    [[nodiscard]] bool matchesWhole() const
    {
        return whole() || std::all_of(wordProgress.cbegin(), wordProgress.cend(), [](const WordProgress &word) {
                   return word.found >= MaxMatchesPerWord;
               });
    }
};

// The search words of a search text: split at blanks, empty pieces dropped; a text that is
// exactly "=" looks for lines that start with "=".
[[nodiscard]] QStringList SearchWords(const QString &text);

// The masked values of a rendering (first offset, length); none on the information page.
[[nodiscard]] QList<SearchMatch> MaskedValueSpans(const ViewModel &model);

// Chooses, lays out and formats the records of one rendering.
[[nodiscard]] ViewModel BuildView(const ViewRequest &request, const ViewContext &context);

// Chooses the records of one rendering and lays out the first of them: down to the kept record
// and on until the display text holds more than `upTo` characters. What a view shows first.
[[nodiscard]] ViewModel BuildViewStart(const ViewRequest &request, const ViewContext &context, int upTo);

// Lays out further listed records, in their order, until the display text holds more than `upTo`
// characters or the model is whole.
void ExtendView(ViewModel &model, int upTo);

} // namespace mdlMain
