#include "app/mdlMain_view.h"

#include "database/RecordList.h"
#include "foundation/CaseBlindMatcher.h"
#include "foundation/InRanges.h"
#include "foundation/VbConv.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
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
    std::function<QString(qsizetype notShown)> cutNotice;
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
    // Characters of a record shown cut that are not shown.
    qsizetype notShown = 0;
};

// How much of a record's body the view shows: all of it up to LongestShownRecord, else up to the
// last line break shortly before that length, or else that length (a surrogate pair kept whole).
qsizetype shownBodyLength(QStringView body)
{
    if (body.size() <= LongestShownRecord)
        return body.size();
    constexpr qsizetype LineBreakWithin = 4000;
    qsizetype cut = LongestShownRecord;
    const qsizetype lineEnd = body.first(cut).lastIndexOf(u"\r\n");
    if (lineEnd >= 0 && lineEnd >= cut - LineBreakWithin)
        return lineEnd;
    if (body[cut - 1].isHighSurrogate() && body[cut].isLowSurrogate())
        --cut;
    return cut;
}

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

// Finds the links of the listed records [first, last), each apart from the others and side by
// side, with offsets counted from the record's start; a record over LongestShownRecord is cut.
std::vector<LaidOutText> detectLinksApart(const ViewPending &pending, qsizetype first, qsizetype last)
{
    std::vector<LaidOutText> laid(std::size_t(last - first));
    InRanges(first, last, 64, [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const ViewPending::Listed &item = pending.listed[std::size_t(i)];
            LaidOutText &out = laid[std::size_t(i - first)];
            const qsizetype length = shownBodyLength(QStringView(item.record).sliced(item.bodyFrom, item.bodyLength));
            const QString text = item.record.mid(item.bodyFrom, length);
            out.shown = DetectLinks(text, 0, out.plain, pending.fileInfo, pending.endings, out.links, &out.edits);
            out.notShown = item.bodyLength - length;
        }
    });
    return laid;
}

// Ends a record shown cut with a line that says so, in both texts alike. Returns the notice's
// span in the view, the record starting at `offset`.
SearchMatch appendCutNotice(LaidOutText &item, int offset, const ViewPending &pending)
{
    const QString notice = QStringLiteral("\r\n")
                           + (pending.cutNotice ? pending.cutNotice(item.notShown)
                                                : QStringLiteral("[%1]").arg(item.notShown));
    const SearchMatch span{offset + static_cast<int>(item.shown.size()) + 2, static_cast<int>(notice.size()) - 2};
    item.shown += notice;
    item.plain += notice;
    return span;
}

// What of the records just placed is shown grey: the deleted ones and the cut notices.
struct GreyParts {
    QList<int> deletedRecords;
    QList<SearchMatch> cutNotices;
};

// Appends the laid-out records, which follow the ones placed before, to the model: their texts,
// separators, links, edits and record offsets, and the caret's offset when the kept record is
// among them.
GreyParts placeRecords(ViewModel &model, std::vector<LaidOutText> laid)
{
    const ViewPending &pending = *model.pending;
    const qsizetype first = model.laidOut;
    const bool fileInfo = pending.fileInfo;
    qsizetype linkCount = model.links.LinkCount();
    for (const LaidOutText &item : laid)
        linkCount += item.links.LinkCount();
    model.links.reserve(linkCount);
    GreyParts grey;
    int offset = static_cast<int>(model.displayText.size());
    for (qsizetype i = first; i < first + qsizetype(laid.size()); ++i) {
        const ViewPending::Listed &listed = pending.listed[std::size_t(i)];
        LaidOutText &item = laid[std::size_t(i - first)];
        const int number = listed.number;
        if (item.notShown > 0)
            grey.cutNotices.append(appendCutNotice(item, offset, pending));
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
                grey.deletedRecords.append(number);
            model.RecStart[number] = offset;
            model.RecEnd[number] = offset + shownLength;
            offset = model.RecEnd[number] + static_cast<int>(SeparatorMark.size());
            if (number == pending.keepRecord - 1 && pending.caretPos <= 0)
                model.caretTarget = model.RecStart[number];
        }
    }
    return grey;
}

// Paints the deleted records and the cut notices grey.
void paintGrey(const ViewModel &model, const GreyParts &grey, RunPainter &painter)
{
    const QColor &colorGrey = model.pending->colorGrey;
    for (const int number : grey.deletedRecords)
        painter.paint(model.RecStart[number], model.RecEnd[number] - model.RecStart[number], colorGrey);
    for (const SearchMatch &notice : grey.cutNotices)
        painter.paint(notice.start, notice.length, colorGrey);
}

// The first of the masks that the occurrence touches, or none.
const SearchMatch *maskTouching(const QList<SearchMatch> &masks, const SearchMatch &match)
{
    const auto mask = std::find_if(masks.cbegin(), masks.cend(), [&match](const SearchMatch &m) {
        return match.start < m.start + m.length && m.start < match.start + match.length;
    });
    return mask == masks.cend() ? nullptr : &*mask;
}

// Finds and paints the search words' further occurrences in the text laid out so far, up to
// MaxMatchesPerWord each, and keeps SearchMatches sorted. Each word is looked for on from where
// its last occurrence ended. An occurrence found in the text laid out so far is where a search
// of the whole text finds it: a later record can only add occurrences further on.
void paintSearchMatches(ViewModel &model, RunPainter &painter)
{
    const QList<CaseBlindMatcher> &matchers = model.pending->matchers;
    const qsizetype matchesBefore = model.SearchMatches.size();
    for (qsizetype j = 0; j < model.searchWords.size(); ++j) {
        const qsizetype wordLength = model.searchWords[j].size();
        WordProgress &progress = model.wordProgress[j];
        for (; progress.found < MaxMatchesPerWord; ++progress.found) {
            const qsizetype at = matchers[j].indexIn(model.ViewText, progress.from);
            if (at < 0)
                break;
            progress.from = at + wordLength;
            SearchMatch match{static_cast<int>(at), static_cast<int>(wordLength)};
            // A match touching a masked value colours the whole mask (once, however many of the
            // word's occurrences touch it), so that the colouring never tells which characters of
            // a hidden value matched.
            if (const SearchMatch *mask = maskTouching(model.masks, match)) {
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
}

// A separator is never shown formatted, so a run that starts in one (an occurrence reaching back
// into it) starts after it.
void startAfterSeparator(FormatRun &run, const QList<int> &separatorOffsets)
{
    const int separatorLength = static_cast<int>(SeparatorMark.size());
    const auto after = std::upper_bound(separatorOffsets.cbegin(), separatorOffsets.cend(), run.start);
    if (after != separatorOffsets.cbegin() && run.start < *(after - 1) + separatorLength) {
        const int end = run.start + run.length;
        run.start = *(after - 1) + separatorLength;
        run.length = end - run.start;
    }
}

// Appends the painted runs from `chunkStart` on to the model's runs, which they follow; a run
// that goes on where the last one ends in the same format lengthens it.
void appendRuns(ViewModel &model, const RunPainter &painter, int chunkStart)
{
    for (FormatRun run : painter.runs(static_cast<int>(model.displayText.size()))) {
        startAfterSeparator(run, model.separatorOffsets);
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
}

// Lays out the model's next `count` listed records: their texts, offsets, links and runs, and
// the search words' occurrences in them. Laying out the last one makes the model whole.
void layOut(ViewModel &model, qsizetype count)
{
    const ViewPending &pending = *model.pending;
    const qsizetype first = model.laidOut;
    const qsizetype last = std::min(first + std::max<qsizetype>(count, 0), qsizetype(pending.listed.size()));
    const int chunkStart = static_cast<int>(model.displayText.size());
    const qsizetype firstLink = model.links.LinkCount();
    const GreyParts grey = placeRecords(model, detectLinksApart(pending, first, last));

    RunPainter painter;
    paintLinks(model.links, firstLink, pending, painter);
    paintGrey(model, grey, painter);
    // The occurrences are painted last, so that their colour wins over the links' and the grey;
    // they are matched against the masks, the new records' among them.
    if (!model.FileInfoShown)
        appendMasks(model.links, firstLink, model.masks);
    paintSearchMatches(model, painter);
    appendRuns(model, painter, chunkStart);

    model.laidOut = last;
    if (model.laidOut >= qsizetype(pending.listed.size())) {
        model.links.TrimLinks();
        model.pending.reset();
    }
}

} // namespace

namespace {

// The record numbers a rendering walks, in the order it lists them: without a list, every record
// in number order. Constant: the search reads it on several threads, and a writable access to a
// list that shares its data with the request would copy it on whichever thread came first.
struct Walk {
    bool everyRecord = false;
    bool ascending = false;
    QList<int> numbers;
    qsizetype size = 0;

    [[nodiscard]] int numberAt(qsizetype step) const
    {
        const qsizetype at = ascending ? step : size - 1 - step;
        return everyRecord ? int(at) : numbers[at];
    }
};

Walk walkOf(const ViewRequest &request, qsizetype recordCount, bool fileInfo)
{
    Walk walk;
    walk.everyRecord = !fileInfo && !request.subset && request.list.kind != ViewList::Kind::Array;
    walk.ascending = request.ascending;
    walk.numbers = fileInfo                                      ? QList<int>{0}
                   : request.subset                              ? *request.subset
                   : request.list.kind == ViewList::Kind::Array ? request.list.records
                                                                 : QList<int>{};
    walk.size = walk.everyRecord ? recordCount : walk.numbers.size();
    return walk;
}

// Where the filter starts when the last search's memo serves this one: the steps that matched
// then, and the step its scan reached.
struct MemoStart {
    bool extends = false;
    QList<qsizetype> candidates;
    qsizetype scanFrom = 0;
};

// Takes what the memo holds for this search and sets it up to record this one.
MemoStart startMemo(FilterMemo *memo, const ViewRequest &request, const RecordList &records, const QStringList &words)
{
    MemoStart start;
    if (!memo)
        return start;
    if (extendsMemo(*memo, request, records, words)) {
        start.extends = true;
        start.candidates = std::move(memo->matched);
        start.scanFrom = memo->scanned;
    }
    memo->records = records.Records;
    memo->words = words;
    memo->ascending = request.ascending;
    memo->subset = request.subset;
    memo->matched.clear();
    memo->scanned = 0;
    memo->valid = false;
    return start;
}

// Chooses a rendering's records: walks them, tests each record string for every word, and lists
// those whose body holds them until the list is full.
class RecordChooser {
public:
    RecordChooser(const ViewRequest &request, const ViewContext &context, const Walk &walk,
                  const QList<CaseBlindMatcher> &matchers, FilterMemo *memo, std::vector<ViewPending::Listed> &listed)
        : m_request(request),
          m_context(context),
          m_records(context.records),
          m_recordCount(context.records ? context.records->Records.size() : 0),
          m_fileInfo(request.list.kind == ViewList::Kind::FileInfo),
          m_walk(walk),
          m_matchers(matchers),
          m_memo(memo),
          m_listed(listed)
    {
    }

    // Runs the filter; returns the step of the walk it reached.
    qsizetype choose(const MemoStart &memoStart)
    {
        if (memoStart.extends) {
            for (const qsizetype matched : memoStart.candidates) {
                m_step = matched + 1;
                m_open = consider(matched, holdsAt(matched));
                if (!m_open)
                    break;
            }
            if (m_open)
                m_step = memoStart.scanFrom;
        }
        if (m_fileInfo || !m_records || m_matchers.isEmpty()) {
            // No word to test for: every record string passes.
            for (; m_open && m_step < m_walk.size; ++m_step)
                m_open = consider(m_step, true);
            return m_step;
        }
        testInWalkOrder();
        if (m_open && m_step < m_walk.size)
            testRestInRecordOrder();
        return m_step;
    }
    // The list filled up before the walk ended.
    [[nodiscard]] bool truncated() const { return !m_open; }

private:
    // Whether the record at a step holds every word; safe on any thread.
    [[nodiscard]] bool holdsAt(qsizetype step) const
    {
        const int number = m_walk.numberAt(step);
        return number >= 0 && number < m_recordCount && matchesAll(m_records->Records[number], m_matchers);
    }

    void fetch(qsizetype step) const
    {
        const int number = m_walk.numberAt(step);
        if (number >= 0 && number < m_recordCount)
            prefetchText(m_records->Records[number]);
    }

    // Lists the record at a step of the walk when it passes (`holds`: its record string holds
    // every word); false once the list is full.
    bool consider(qsizetype step, bool holds)
    {
        const int number = m_walk.numberAt(step);
        ViewPending::Listed item{number, false, {}, 0, 0};
        if (m_fileInfo) {
            if (m_context.fileInfoText.isEmpty())
                return true;
            item.record = m_context.fileInfoText;
            item.bodyLength = item.record.size();
        } else {
            if (!m_records || number < 0 || number >= m_recordCount)
                return true;
            // The filter reads the records in place. The whole record string holds its body, so
            // a word missing from it is missing from the body.
            const bool kept = number == m_request.keepRecord - 1;
            const bool holdsWords = (kept && !m_memo) || holds;
            if (m_memo && holdsWords)
                m_memo->matched.append(step);
            if (!kept && !holdsWords)
                return true;
            const QStringView body = m_records->RecordBody(RecordIndex(number), item.deleted);
            if (item.deleted != m_context.showingDeleted || body.isEmpty())
                return true;
            if (!kept && !matchesAll(body, m_matchers))
                return true;
            // Only the laid out records are copied out of their record strings.
            item.record = m_records->Records[number];
            item.bodyFrom = body.data() - item.record.constData();
            item.bodyLength = body.size();
        }
        m_listed.push_back(std::move(item));
        return m_listed.size() < std::size_t(MaxShownRecords);
    }

    // The walk is tested in stretches that grow from a few pages of the list, so a search that
    // fills the list early tests few records beyond it; a walk in another order than the
    // records' own only for its first steps.
    void testInWalkOrder()
    {
        std::vector<char> passed;
        for (qsizetype stretch = 1024; m_open && m_step < m_walk.size && (m_walk.everyRecord || m_step < InWalkOrder);
             stretch = std::min<qsizetype>(stretch * 2, 32768)) {
            const qsizetype from = m_step;
            const qsizetype to = std::min(m_walk.size, from + stretch);
            testSteps(
                from, to, passed, [this](qsizetype step) { return holdsAt(step); },
                [this](qsizetype step) { fetch(step); });
            for (; m_open && m_step < to; ++m_step)
                m_open = consider(m_step, passed[std::size_t(m_step - from)] != 0);
        }
    }

    // A sorted walk jumps over the heap, where the records lie in number order: the rest of it is
    // tested in number order, which reads memory front to back, and then listed in walk order
    // from the results.
    void testRestInRecordOrder()
    {
        std::vector<char> wanted(std::size_t(m_recordCount), 0);
        for (qsizetype rest = m_step; rest < m_walk.size; ++rest) {
            const int number = m_walk.numberAt(rest);
            if (number >= 0 && number < m_recordCount)
                wanted[std::size_t(number)] = 1;
        }
        std::vector<char> passed;
        testSteps(
            0, m_recordCount, passed,
            [&](qsizetype number) {
                return wanted[std::size_t(number)] != 0 && matchesAll(m_records->Records[number], m_matchers);
            },
            [this](qsizetype number) { prefetchText(m_records->Records[number]); });
        for (; m_open && m_step < m_walk.size; ++m_step) {
            const int number = m_walk.numberAt(m_step);
            m_open = consider(m_step, number >= 0 && number < m_recordCount && passed[std::size_t(number)] != 0);
        }
    }

    const ViewRequest &m_request;
    const ViewContext &m_context;
    const RecordList *m_records;
    const qsizetype m_recordCount;
    const bool m_fileInfo;
    const Walk &m_walk;
    const QList<CaseBlindMatcher> &m_matchers;
    FilterMemo *m_memo;
    std::vector<ViewPending::Listed> &m_listed;
    qsizetype m_step = 0;
    bool m_open = true;
};

// What laying out the chosen records reads: the context's settings and the prepared matchers.
std::shared_ptr<ViewPending> pendingOf(const ViewContext &context, const ViewRequest &request, bool fileInfo,
                                       QList<CaseBlindMatcher> matchers, std::vector<ViewPending::Listed> listed)
{
    auto pending = std::make_shared<ViewPending>();
    pending->listed = std::move(listed);
    pending->fileInfo = fileInfo;
    pending->endings = context.endings;
    pending->now = context.now;
    pending->eventCutoff = context.eventCutoff;
    pending->colorGrey = context.colorGrey;
    pending->cutNotice = context.cutNotice;
    pending->matchers = std::move(matchers);
    pending->keepRecord = request.keepRecord;
    pending->caretPos = request.caretPos;
    return pending;
}

} // namespace

ViewModel BuildViewStart(const ViewRequest &request, const ViewContext &context, int upTo)
{
    ViewModel model;
    const RecordList *records = context.records;
    const qsizetype recordCount = records ? records->Records.size() : 0;
    model.RecStart.fill(-1, std::max<qsizetype>(recordCount, 1));
    model.RecEnd.fill(-1, std::max<qsizetype>(recordCount, 1));
    model.links.ClearLinks();
    const bool fileInfo = request.list.kind == ViewList::Kind::FileInfo;
    if (request.list.kind == ViewList::Kind::Text)
        model.searchWords = SearchWords(request.list.text);
    // One prepared case-blind matcher per word serves the filter and the colouring.
    QList<CaseBlindMatcher> matchers;
    for (const QString &word : std::as_const(model.searchWords))
        matchers.append(CaseBlindMatcher(word));

    FilterMemo *memo = request.list.kind == ViewList::Kind::Text && records ? context.memo : nullptr;
    const MemoStart memoStart = memo ? startMemo(memo, request, *records, model.searchWords) : MemoStart();
    const Walk walk = walkOf(request, recordCount, fileInfo);
    std::vector<ViewPending::Listed> listed;
    RecordChooser chooser(request, context, walk, matchers, memo, listed);
    const qsizetype scanned = chooser.choose(memoStart);
    model.truncated = chooser.truncated();
    if (memo) {
        memo->scanned = scanned;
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

    const auto kept = std::find_if(listed.cbegin(), listed.cend(), [&request](const ViewPending::Listed &item) {
        return item.number == request.keepRecord - 1;
    });
    const qsizetype keptAt = fileInfo || kept == listed.cend() ? -1 : kept - listed.cbegin();
    model.pending = pendingOf(context, request, fileInfo, std::move(matchers), std::move(listed));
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
