#include "app/mdlMain_view.h"

#include "database/RecordList.h"
#include "foundation/CaseBlindMatcher.h"
#include "foundation/VbConv.h"

#include <QThreadPool>

#include <algorithm>
#include <array>
#include <latch>
#include <vector>

namespace mdlMain {

void QuickSortText(QList<SearchMatch> &values)
{
    std::sort(values.begin(), values.end());
}

QStringList SearchWords(const QString &text)
{
    const QString source = text == QStringLiteral("=") ? QStringLiteral("\r\n=") : text;
    return source.split(u' ', Qt::SkipEmptyParts);
}

namespace {

const std::array<QColor, 4> SearchPalette = {QColor(255, 128, 0), QColor(0, 128, 255),
                                             QColor(0, 255, 128), QColor(128, 0, 255)};

// Asks the memory for the first kilobyte of a text that a later step of the scan reads. The
// record strings lie scattered over the heap, so without it the scan waits on each record's
// first lines in turn; the processor's own prefetching carries on past the first kilobyte.
void prefetchText(QStringView text)
{
    constexpr qsizetype Line = 64;
    constexpr qsizetype Ahead = 1024;
    const char *bytes = reinterpret_cast<const char *>(text.utf16());
    const qsizetype size = std::min<qsizetype>(text.size() * qsizetype(sizeof(char16_t)), Ahead);
    for (qsizetype at = 0; at < size; at += Line)
        __builtin_prefetch(bytes + at);
}

bool matchesAll(QStringView body, const QList<CaseBlindMatcher> &words)
{
    return std::all_of(words.begin(), words.end(),
                       [body](const CaseBlindMatcher &word) { return word.indexIn(body) >= 0; });
}

// Runs work(first, last) over the items [from, to), cut into ranges of at least `perRange` items
// that run side by side: one on the calling thread, the others on the global pool's threads
// while it has one free. Each range's work touches only its own items.
template <typename Work>
void inRanges(qsizetype from, qsizetype to, qsizetype perRange, const Work &work)
{
    constexpr qsizetype MaxRanges = 4;
    QThreadPool *pool = QThreadPool::globalInstance();
    const qsizetype ranges =
        std::clamp<qsizetype>((to - from) / perRange, 1, std::min<qsizetype>(MaxRanges, pool->maxThreadCount()));
    const auto runRange = [&](qsizetype range) {
        work(from + (to - from) * range / ranges, from + (to - from) * (range + 1) / ranges);
    };
    std::latch done(ranges - 1);
    for (qsizetype range = 1; range < ranges; ++range) {
        const auto task = [&runRange, &done, range] {
            runRange(range);
            done.count_down();
        };
        if (!pool->tryStart(task))
            task();
    }
    runRange(0);
    done.wait();
}

// Tests the steps [from, to) of a walk, each result into passed[step - from]. The records lie
// scattered over the heap and the test mostly waits on memory, so a long stretch is tested in
// ranges side by side. `fetch(step)` asks for a record a later test reads.
template <typename Test, typename Fetch>
void testSteps(qsizetype from, qsizetype to, std::vector<char> &passed, const Test &test, const Fetch &fetch)
{
    // How many steps ahead of the test the records are fetched, and the fewest steps worth a
    // thread of their own.
    constexpr qsizetype FetchAhead = 16;
    constexpr qsizetype StepsPerRange = 4096;
    passed.assign(std::size_t(to - from), 0);
    inRanges(from, to, StepsPerRange, [&](qsizetype first, qsizetype last) {
        for (qsizetype step = first; step < std::min(first + FetchAhead, last); ++step)
            fetch(step);
        for (qsizetype step = first; step < last; ++step) {
            if (step + FetchAhead < last)
                fetch(step + FetchAhead);
            passed[std::size_t(step - from)] = test(step) ? 1 : 0;
        }
    });
}

// A listed record and what link detection made of it, with view offsets counted from its start.
struct ListedText {
    int number = 0;
    bool deleted = false;
    QString text;
    QString shown;
    QString plain;
    QList<TextEdit> edits;
    LinkTable links;
};

// Two optional record lists are equal (compared element by element: empty lists may hold no data).
bool sameSubset(const std::optional<QList<int>> &a, const std::optional<QList<int>> &b)
{
    if (!a || !b)
        return !a && !b;
    return std::equal(a->cbegin(), a->cend(), b->cbegin(), b->cend());
}

// The memo serves a search over the same walk whose words each begin with the last search's
// words in turn: a record holding the longer words holds the shorter ones. A kept record is
// listed whether it matches or not, so such a rendering tests every record.
bool extendsMemo(const FilterMemo &memo, const ViewRequest &request, const RecordList &records,
                 const QStringList &words)
{
    const auto startsWith = [](const QString &before, const QString &now) { return now.startsWith(before); };
    return memo.valid && request.keepRecord <= 0 && memo.records.constData() == records.Records.constData()
           && memo.records.size() == records.Records.size() && memo.ascending == request.ascending
           && sameSubset(memo.subset, request.subset) && memo.words.size() <= words.size()
           && std::equal(memo.words.cbegin(), memo.words.cend(), words.cbegin(), startsWith);
}

void paintLinks(const ViewModel &model, const ViewContext &context, RunPainter &painter)
{
    for (const Link &link : model.links.links()) {
        const int length = link.end - link.start;
        switch (link.kind) {
        case LinkKind::Address:
        case LinkKind::Action:
            painter.paint(link.start + 1, length, ColorDarkBlue, false, true);
            break;
        case LinkKind::Tag:
            painter.paint(link.start + 1, length, ColorTeal);
            break;
        case LinkKind::Value: {
            if (link.kindName != QStringLiteral("Event"))
                break;
            const std::optional<double> date = VbConv::CDate(link.target);
            if (!date)
                break;
            const int from = link.start - 6;
            const int span = length + 7;
            if (*date < context.eventCutoff)
                painter.paint(from, span, context.colorGrey);
            else if (*date > 0 && *date <= context.now)
                painter.paint(from, span, ColorRed, true);
            else if (*date > 0)
                painter.paint(from, span, ColorLightBlue);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

QList<SearchMatch> MaskedValueSpans(const ViewModel &model)
{
    QList<SearchMatch> masks;
    if (model.FileInfoShown)
        return masks;
    for (const Link &link : model.links.links()) {
        if (link.kind == LinkKind::Value && IsMaskedName(link.kindName) && link.end > link.start)
            masks.append({link.start + 1, link.end - link.start});
    }
    return masks;
}

ViewModel BuildView(const ViewRequest &request, const ViewContext &context)
{
    ViewModel model;
    const RecordList *records = context.records;
    const qsizetype recordCount = records ? records->Records.size() : 0;
    model.RecStart.fill(-1, std::max<qsizetype>(recordCount, 1));
    model.RecEnd.fill(-1, std::max<qsizetype>(recordCount, 1));
    model.links.ClearLinks();

    const bool fileInfo = request.list.kind == ViewList::Kind::FileInfo;
    // The record numbers walked; without a list, every record in number order. Constant: the
    // search reads it on several threads, and a writable access to a list that shares its data
    // with the request would copy it on whichever thread came first.
    const bool everyRecord = !fileInfo && !request.subset && request.list.kind != ViewList::Kind::Array;
    const QList<int> walk = fileInfo                                      ? QList<int>{0}
                            : request.subset                              ? *request.subset
                            : request.list.kind == ViewList::Kind::Array ? request.list.records
                                                                          : QList<int>{};
    if (request.list.kind == ViewList::Kind::Text)
        model.searchWords = SearchWords(request.list.text);

    // One prepared case-blind matcher per word serves the filter and the colouring.
    QList<CaseBlindMatcher> matchers;
    for (const QString &word : std::as_const(model.searchWords))
        matchers.append(CaseBlindMatcher(word));

    FilterMemo *memo = request.list.kind == ViewList::Kind::Text && records ? context.memo : nullptr;
    const bool extends = memo && extendsMemo(*memo, request, *records, model.searchWords);
    QList<qsizetype> candidates;
    qsizetype scanFrom = 0;
    if (extends) {
        candidates = std::move(memo->matched);
        scanFrom = memo->scanned;
    }
    if (memo) {
        memo->records = records->Records;
        memo->words = model.searchWords;
        memo->ascending = request.ascending;
        memo->subset = request.subset;
        memo->matched.clear();
        memo->scanned = 0;
        memo->valid = false;
    }

    std::vector<ListedText> listed;
    const qsizetype n = everyRecord ? recordCount : walk.size();
    const auto numberAt = [&](qsizetype step) {
        const qsizetype at = request.ascending ? step : n - 1 - step;
        return everyRecord ? int(at) : walk[at];
    };
    // Whether the record at a step holds every word; safe on any thread.
    const auto holdsAt = [&](qsizetype step) {
        const int number = numberAt(step);
        return number >= 0 && number < recordCount && matchesAll(records->Records[number], matchers);
    };
    // Lists the record at a step of the walk when it passes (`holds`: its record string holds
    // every word); false once the list is full.
    const auto consider = [&](qsizetype step, bool holds) {
        const int number = numberAt(step);
        QString text;
        bool deleted = false;
        if (fileInfo) {
            text = context.fileInfoText;
        } else {
            if (!records || number < 0 || number >= recordCount)
                return true;
            // The filter reads the records in place; only a listed record is copied. The whole
            // record string holds its body, so a word missing from it is missing from the body.
            const bool kept = number == request.keepRecord - 1;
            const bool holdsWords = (kept && !memo) || holds;
            if (memo && holdsWords)
                memo->matched.append(step);
            if (!kept && !holdsWords)
                return true;
            const QStringView body = records->RecordBody(RecordIndex(number), deleted);
            if (deleted != context.showingDeleted || body.isEmpty())
                return true;
            if (!kept && !matchesAll(body, matchers))
                return true;
            text = body.toString();
        }
        if (text.isEmpty())
            return true;
        listed.push_back(ListedText{number, deleted, std::move(text), {}, {}, {}, {}});
        if (listed.size() == std::size_t(MaxShownRecords)) {
            model.truncated = true;
            return false;
        }
        return true;
    };
    qsizetype step = 0;
    bool open = true;
    if (extends) {
        for (const qsizetype matched : std::as_const(candidates)) {
            step = matched + 1;
            open = consider(matched, holdsAt(matched));
            if (!open)
                break;
        }
        if (open)
            step = scanFrom;
    }
    if (fileInfo || !records || matchers.isEmpty()) {
        // No word to test for: every record string passes.
        for (; open && step < n; ++step)
            open = consider(step, true);
    } else {
        const auto fetch = [&](qsizetype ahead) {
            const int number = numberAt(ahead);
            if (number >= 0 && number < recordCount)
                prefetchText(records->Records[number]);
        };
        // The walk is tested in stretches that grow from a few pages of the list, so a search
        // that fills the list early tests few records beyond it.
        std::vector<char> passed;
        for (qsizetype stretch = 1024; open && step < n; stretch = std::min<qsizetype>(stretch * 2, 32768)) {
            const qsizetype from = step;
            const qsizetype to = std::min(n, from + stretch);
            testSteps(from, to, passed, holdsAt, fetch);
            for (; open && step < to; ++step)
                open = consider(step, passed[std::size_t(step - from)] != 0);
        }
    }
    if (memo) {
        memo->scanned = step;
        memo->valid = true;
    }
    // Each record's links are found apart from the others, side by side, then placed at the
    // record's offset in the view.
    inRanges(0, qsizetype(listed.size()), 64, [&](qsizetype first, qsizetype last) {
        for (qsizetype i = first; i < last; ++i) {
            ListedText &item = listed[std::size_t(i)];
            item.shown = DetectLinks(item.text, 0, item.plain, fileInfo, context.endings, item.links, &item.edits);
        }
    });
    QStringList shownTexts;
    QStringList plainTexts;
    QList<int> deletedShown;
    qsizetype linkCount = 0;
    for (const ListedText &item : listed)
        linkCount += item.links.LinkCount();
    model.links.reserve(linkCount);
    int offset = 0;
    for (ListedText &item : listed) {
        const int number = item.number;
        model.links.appendShifted(std::move(item.links), offset);
        if (!item.edits.isEmpty() && !fileInfo)
            model.edits.insert(number, item.edits);
        shownTexts.append(std::move(item.shown));
        plainTexts.append(std::move(item.plain));
        model.ShownRecordNumbers.append(number);
        model.separatorOffsets.append(offset + static_cast<int>(shownTexts.last().size()));
        if (!fileInfo) {
            if (item.deleted)
                deletedShown.append(number);
            model.RecStart[number] = offset;
            model.RecEnd[number] = offset + static_cast<int>(shownTexts.last().size());
            offset = model.RecEnd[number] + static_cast<int>(SeparatorMark.size());
            if (number == request.keepRecord - 1)
                model.caretTarget = model.RecStart[number];
        }
    }
    listed.clear();
    model.FileInfoShown = fileInfo && !shownTexts.isEmpty();
    model.links.TrimLinks();
    if (!shownTexts.isEmpty()) {
        model.displayText = shownTexts.join(SeparatorMark) + SeparatorMark;
        model.ViewText = plainTexts.join(ViewTextSeparator);
    }

    RunPainter painter;
    paintLinks(model, context, painter);
    for (const int number : deletedShown)
        painter.paint(model.RecStart[number], model.RecEnd[number] - model.RecStart[number],
                      context.colorGrey);
    // A match touching a masked value colours the whole mask, so that the colouring never tells
    // which characters of a hidden value matched.
    model.masks = MaskedValueSpans(model);
    const QList<SearchMatch> &masks = model.masks;
    for (qsizetype j = 0; j < model.searchWords.size(); ++j) {
        const QString &word = model.searchWords[j];
        qsizetype from = 0;
        int lastMask = -1;
        for (int found = 0; found < MaxMatchesPerWord; ++found) {
            const qsizetype at = matchers[j].indexIn(model.ViewText, from);
            if (at < 0)
                break;
            from = at + word.size();
            SearchMatch match{static_cast<int>(at), static_cast<int>(word.size())};
            const auto mask = std::find_if(masks.cbegin(), masks.cend(), [&match](const SearchMatch &m) {
                return match.start < m.start + m.length && m.start < match.start + match.length;
            });
            if (mask != masks.cend()) {
                if (mask->start == lastMask)
                    continue;
                lastMask = mask->start;
                match = *mask;
            }
            painter.paint(match.start, match.length, SearchPalette[j % 4], true);
            model.SearchMatches.append(match);
        }
    }
    QuickSortText(model.SearchMatches);
    model.runs = painter.runs(static_cast<int>(model.displayText.size()));

    if (request.caretPos > 0)
        model.caretTarget = request.caretPos;
    model.NoteCount = static_cast<int>(model.ShownRecordNumbers.size());
    model.statusMessage = model.truncated ? Msg::Truncated
                          : context.showingDeleted ? Msg::DeletedCount
                                                   : Msg::RecordCount;
    return model;
}

} // namespace mdlMain
