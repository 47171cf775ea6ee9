#include "app/mdlMain_view.h"

#include "database/RecordList.h"
#include "foundation/CaseBlindMatcher.h"
#include "foundation/InRanges.h"
#include "foundation/VbConv.h"

#include <algorithm>
#include <array>
#include <climits>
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

struct ViewPending {
    // A listed record as the filter chose it: the record string it lies in (shared, not copied)
    // and where its body lies there.
    struct Listed {
        int number = 0;
        bool deleted = false;
        QString record;
        qsizetype bodyFrom = 0;
        qsizetype bodyLength = 0;
    };
    std::vector<Listed> listed;
    bool fileInfo = false;
    DomainEndings endings;
    double now = 0;
    double eventCutoff = 0;
    QColor colorGrey;
    QList<CaseBlindMatcher> matchers;
    int keepRecord = 0;
    int caretPos = 0;
};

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

// How far a walk in another order than the records' own is tested in its order before the rest is
// tested in record order: far enough for a search that fills the list early.
constexpr qsizetype InWalkOrder = 1024;

// Tests the steps [from, to) of a walk, each result into passed[step - from]. The test mostly
// waits on memory, so a long stretch is tested in ranges side by side. `fetch(step)` asks for a
// record a later test reads.
template <typename Test, typename Fetch>
void testSteps(qsizetype from, qsizetype to, std::vector<char> &passed, const Test &test, const Fetch &fetch)
{
    // How many steps ahead of the test the records are fetched, and the fewest steps worth a
    // thread of their own.
    constexpr qsizetype FetchAhead = 16;
    constexpr qsizetype StepsPerRange = 1024;
    passed.assign(std::size_t(to - from), 0);
    InRanges(from, to, StepsPerRange, [&](qsizetype, qsizetype first, qsizetype last) {
        for (qsizetype step = first; step < std::min(first + FetchAhead, last); ++step)
            fetch(step);
        for (qsizetype step = first; step < last; ++step) {
            if (step + FetchAhead < last)
                fetch(step + FetchAhead);
            passed[std::size_t(step - from)] = test(step) ? 1 : 0;
        }
    });
}

// What link detection made of a listed record, with view offsets counted from its start.
struct LaidOutText {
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

// Paints the links from the given one on.
void paintLinks(const LinkTable &links, qsizetype firstLink, const ViewPending &context, RunPainter &painter)
{
    for (qsizetype i = firstLink; i < links.links().size(); ++i) {
        const Link &link = links.links()[i];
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

// Appends the masked values among the links from the given one on.
void appendMasks(const LinkTable &links, qsizetype from, QList<SearchMatch> &masks)
{
    for (qsizetype i = from; i < links.links().size(); ++i) {
        const Link &link = links.links()[i];
        if (link.kind == LinkKind::Value && IsMaskedName(link.kindName) && link.end > link.start)
            masks.append({link.start + 1, link.end - link.start});
    }
}

} // namespace

QList<SearchMatch> MaskedValueSpans(const ViewModel &model)
{
    QList<SearchMatch> masks;
    if (!model.FileInfoShown)
        appendMasks(model.links, 0, masks);
    return masks;
}

namespace {

// Lays out the model's next `count` listed records: their texts, offsets, links and runs, and
// the search words' occurrences in them. Laying out the last one makes the model whole.
void layOut(ViewModel &model, qsizetype count)
{
    const ViewPending &pending = *model.pending;
    const qsizetype first = model.laidOut;
    const qsizetype last = std::min(first + std::max<qsizetype>(count, 0), qsizetype(pending.listed.size()));
    const bool fileInfo = pending.fileInfo;
    // Each record's links are found apart from the others, side by side, then placed at the
    // record's offset in the view.
    std::vector<LaidOutText> laid(std::size_t(last - first));
    InRanges(first, last, 64, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const ViewPending::Listed &item = pending.listed[std::size_t(i)];
            LaidOutText &out = laid[std::size_t(i - first)];
            const QString text = item.record.mid(item.bodyFrom, item.bodyLength);
            out.shown = DetectLinks(text, 0, out.plain, fileInfo, pending.endings, out.links, &out.edits);
        }
    });
    const int chunkStart = static_cast<int>(model.displayText.size());
    const qsizetype firstLink = model.links.LinkCount();
    qsizetype linkCount = firstLink;
    for (const LaidOutText &item : laid)
        linkCount += item.links.LinkCount();
    model.links.reserve(linkCount);
    QList<int> deletedShown;
    int offset = chunkStart;
    for (qsizetype i = first; i < last; ++i) {
        const ViewPending::Listed &listed = pending.listed[std::size_t(i)];
        LaidOutText &item = laid[std::size_t(i - first)];
        const int number = listed.number;
        model.links.appendShifted(std::move(item.links), offset);
        if (!item.edits.isEmpty() && !fileInfo)
            model.edits.insert(number, item.edits);
        const int shownLength = static_cast<int>(item.shown.size());
        model.displayText += item.shown;
        model.displayText += SeparatorMark;
        if (i > 0)
            model.ViewText += ViewTextSeparator;
        model.ViewText += item.plain;
        model.separatorOffsets.append(offset + shownLength);
        if (!fileInfo) {
            if (listed.deleted)
                deletedShown.append(number);
            model.RecStart[number] = offset;
            model.RecEnd[number] = offset + shownLength;
            offset = model.RecEnd[number] + static_cast<int>(SeparatorMark.size());
            if (number == pending.keepRecord - 1 && pending.caretPos <= 0)
                model.caretTarget = model.RecStart[number];
        }
    }
    laid.clear();

    RunPainter painter;
    paintLinks(model.links, firstLink, pending, painter);
    for (const int number : deletedShown)
        painter.paint(model.RecStart[number], model.RecEnd[number] - model.RecStart[number], pending.colorGrey);
    // A match touching a masked value colours the whole mask, so that the colouring never tells
    // which characters of a hidden value matched.
    if (!model.FileInfoShown)
        appendMasks(model.links, firstLink, model.masks);
    const QList<SearchMatch> &masks = model.masks;
    const qsizetype matchesBefore = model.SearchMatches.size();
    // Each word is looked for on from where its last occurrence ended. An occurrence found in the
    // text laid out so far is where a search of the whole text finds it: a later record can only
    // add occurrences further on.
    for (qsizetype j = 0; j < model.searchWords.size(); ++j) {
        const qsizetype wordLength = model.searchWords[j].size();
        WordProgress &progress = model.wordProgress[j];
        for (; progress.found < MaxMatchesPerWord; ++progress.found) {
            const qsizetype at = pending.matchers[j].indexIn(model.ViewText, progress.from);
            if (at < 0)
                break;
            progress.from = at + wordLength;
            SearchMatch match{static_cast<int>(at), static_cast<int>(wordLength)};
            const auto mask = std::find_if(masks.cbegin(), masks.cend(), [&match](const SearchMatch &m) {
                return match.start < m.start + m.length && m.start < match.start + match.length;
            });
            if (mask != masks.cend()) {
                if (mask->start == progress.lastMask)
                    continue;
                progress.lastMask = mask->start;
                match = *mask;
            }
            painter.paint(match.start, match.length, SearchPalette[j % 4], true);
            model.SearchMatches.append(match);
        }
    }
    if (model.SearchMatches.size() > matchesBefore)
        QuickSortText(model.SearchMatches);
    // The runs of these records follow the ones before. A separator is never shown formatted,
    // so a run that starts in one (an occurrence reaching back into it) starts after it.
    const int separatorLength = static_cast<int>(SeparatorMark.size());
    for (FormatRun run : painter.runs(static_cast<int>(model.displayText.size()))) {
        const auto after = std::upper_bound(model.separatorOffsets.cbegin(), model.separatorOffsets.cend(), run.start);
        if (after != model.separatorOffsets.cbegin() && run.start < *(after - 1) + separatorLength) {
            const int end = run.start + run.length;
            run.start = *(after - 1) + separatorLength;
            run.length = end - run.start;
        }
        if (run.length <= 0 || run.start < chunkStart)
            continue;
        if (!model.runs.isEmpty()) {
            FormatRun &previous = model.runs.last();
            if (previous.start + previous.length == run.start && previous.color == run.color
                && previous.bold == run.bold && previous.underline == run.underline) {
                previous.length += run.length;
                continue;
            }
        }
        model.runs.append(run);
    }
    model.laidOut = last;
    if (model.laidOut >= qsizetype(pending.listed.size())) {
        model.links.TrimLinks();
        model.pending.reset();
    }
}

} // namespace

ViewModel BuildViewStart(const ViewRequest &request, const ViewContext &context, int upTo)
{
    ViewModel model;
    auto pending = std::make_shared<ViewPending>();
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

    std::vector<ViewPending::Listed> &listed = pending->listed;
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
        ViewPending::Listed item{number, false, {}, 0, 0};
        if (fileInfo) {
            if (context.fileInfoText.isEmpty())
                return true;
            item.record = context.fileInfoText;
            item.bodyLength = item.record.size();
        } else {
            if (!records || number < 0 || number >= recordCount)
                return true;
            // The filter reads the records in place. The whole
            // record string holds its body, so a word missing from it is missing from the body.
            const bool kept = number == request.keepRecord - 1;
            const bool holdsWords = (kept && !memo) || holds;
            if (memo && holdsWords)
                memo->matched.append(step);
            if (!kept && !holdsWords)
                return true;
            const QStringView body = records->RecordBody(RecordIndex(number), item.deleted);
            if (item.deleted != context.showingDeleted || body.isEmpty())
                return true;
            if (!kept && !matchesAll(body, matchers))
                return true;
            // Only the laid out records are copied out of their record strings.
            item.record = records->Records[number];
            item.bodyFrom = body.data() - item.record.constData();
            item.bodyLength = body.size();
        }
        listed.push_back(std::move(item));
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
        for (qsizetype stretch = 1024; open && step < n && (everyRecord || step < InWalkOrder);
             stretch = std::min<qsizetype>(stretch * 2, 32768)) {
            const qsizetype from = step;
            const qsizetype to = std::min(n, from + stretch);
            testSteps(from, to, passed, holdsAt, fetch);
            for (; open && step < to; ++step)
                open = consider(step, passed[std::size_t(step - from)] != 0);
        }
        if (open && step < n) {
            // A sorted walk jumps over the heap, where the records lie in number order: the rest
            // of it is tested in number order, which reads memory front to back, and then
            // listed in walk order from the results.
            std::vector<char> wanted(std::size_t(recordCount), 0);
            for (qsizetype rest = step; rest < n; ++rest) {
                const int number = numberAt(rest);
                if (number >= 0 && number < recordCount)
                    wanted[std::size_t(number)] = 1;
            }
            testSteps(
                0, recordCount, passed,
                [&](qsizetype number) {
                    return wanted[std::size_t(number)] != 0 && matchesAll(records->Records[number], matchers);
                },
                [&](qsizetype number) { prefetchText(records->Records[number]); });
            for (; open && step < n; ++step) {
                const int number = numberAt(step);
                open = consider(step, number >= 0 && number < recordCount && passed[std::size_t(number)] != 0);
            }
        }
    }
    if (memo) {
        memo->scanned = step;
        memo->valid = true;
    }
    for (const ViewPending::Listed &item : listed)
        model.ShownRecordNumbers.append(item.number);
    model.FileInfoShown = fileInfo && !listed.empty();
    model.NoteCount = static_cast<int>(model.ShownRecordNumbers.size());
    model.statusMessage = model.truncated ? Msg::Truncated
                          : context.showingDeleted ? Msg::DeletedCount
                                                   : Msg::RecordCount;
    model.wordProgress.resize(model.searchWords.size());
    if (request.caretPos > 0)
        model.caretTarget = request.caretPos;

    pending->fileInfo = fileInfo;
    pending->endings = context.endings;
    pending->now = context.now;
    pending->eventCutoff = context.eventCutoff;
    pending->colorGrey = context.colorGrey;
    pending->matchers = std::move(matchers);
    pending->keepRecord = request.keepRecord;
    pending->caretPos = request.caretPos;
    const auto kept = std::find_if(listed.cbegin(), listed.cend(), [&request](const ViewPending::Listed &item) {
        return item.number == request.keepRecord - 1;
    });
    const qsizetype keptAt = fileInfo || kept == listed.cend() ? -1 : kept - listed.cbegin();
    model.pending = std::move(pending);
    // The caret's record is laid out first, so that the caret's offset is known.
    if (keptAt >= 0)
        layOut(model, keptAt + 1 - model.laidOut);
    ExtendView(model, upTo);
    return model;
}

void ExtendView(ViewModel &model, int upTo)
{
    // A few records at a time while the view asks for its next lines: each costs about as much as
    // a screen line takes to lay out.
    constexpr qsizetype RecordsPerStep = 16;
    while (model.pending && model.displayText.size() <= upTo) {
        const qsizetype left = qsizetype(model.pending->listed.size()) - model.laidOut;
        layOut(model, upTo == INT_MAX ? left : std::min(left, RecordsPerStep));
    }
}

ViewModel BuildView(const ViewRequest &request, const ViewContext &context)
{
    return BuildViewStart(request, context, INT_MAX);
}

} // namespace mdlMain
