/*
 * Turns record lists into the records view and tracks the view's selection. A request goes through
 * ShowRecords, which holds back calls made during a rendering, to render, which fills a
 * ViewContext from the database, translations and window state, has the view model built and shows
 * it in the host's rich-text control, the control extending the model on demand through
 * modelSource. Selection signals then become selected records, stored-text offsets, link and
 * masked-text context, the copy-icon placement and the current search match. Without a host every
 * step changes state only and the whole model is laid out at once; replaced models are freed after
 * the next paint.
 */
#include "app/RecordsView.h"

#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_events.h"
#include "app/mdlMain_render.h"
#include "database/DatabaseState.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/ContextSlot.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/api_richtext.h"
#include "foundation/mdlLocalize.h"
#include "platform/FreedMemory.h"

#include <QScopeGuard>
#include <QTextCursor>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <utility>

using namespace mdlMain;

namespace {

// Status messages.

const QString SelectionSeparator = QStringLiteral("\r\n\r\n--------------------\r\n\r\n");

// The list modes' view of the window: the search box and the tabs through the host, the records
// through the view itself.
class SortAdapter : public SortHost {
public:
    explicit SortAdapter(RecordsView &view) : m_view(view) {}

    void markSortTab(int mode) override
    {
        if (RecordsViewHost *host = m_view.host())
            host->markSortTab(mode);
    }
    void SetLockInfo(bool show) override { mdlMain::SetLockInfo(show); }
    void CheckEvents(bool silent) override { mdlMain::CheckEvents(silent); }
    void focusSearchBox() override
    {
        if (RecordsViewHost *host = m_view.host())
            host->focusSearchBox();
    }
    void ClearSearchBox() override { mdlMain::ClearSearchBox(); }
    void ShowCalcHistory(const QString &expr, const QString &result) override
    {
        if (RecordsViewHost *host = m_view.host())
            host->ShowCalcHistory(expr, result);
    }
    void ShowRecords(const ViewRequest &request) override { m_view.ShowRecords(request); }
    // Stops when the host shows the calculation itself; otherwise redraws the given list, or a
    // search for the box's text (empty without a host), then focuses the search box.
    void Calculate(bool ascending, const std::optional<ViewList> &list, int keepRecord,
                   const std::optional<QList<int>> &subset) override
    {
        RecordsViewHost *host = m_view.host();
        if (host != nullptr && host->ShowCalculation())
            return;
        m_view.ShowRecords(list.value_or(ViewList::search(host != nullptr ? host->searchBoxText() : QString())),
                           true, keepRecord, 0, ascending, subset);
        focusSearchBox();
    }

private:
    RecordsView &m_view;
};

// The installed view, read by instance() and RecordsViewState(); g_host, swapped by SetHost,
// provides the rich-text control.
ContextSlot<RecordsView> g_installed("RecordsView::instance()");
RecordsViewHost *g_host = nullptr;

} // namespace

RecordsView::RecordsView()
{
    m_model.RecStart = {-1};
    m_model.RecEnd = {-1};
}

RecordsViewHost *RecordsView::SetHost(RecordsViewHost *host)
{
    return std::exchange(g_host, host);
}

RecordsViewHost *RecordsView::host()
{
    return g_host;
}

RichText *RecordsView::control()
{
    // Null whenever no host is set, so code below that holds a non-null control may use g_host
    // too.
    return g_host != nullptr ? g_host->recordsView() : nullptr;
}

void RecordsView::focusControl() const
{
    if (g_host != nullptr)
        g_host->focusRecordsView();
}

void RecordsView::ShowRecords(const ViewRequest &request)
{
    ShowRecords(request.list, true, request.keepRecord, request.caretPos, request.ascending, request.subset);
}

void RecordsView::ShowRecords(const ViewList &list, bool redraw, int keepRecord, int caretPos,
                              bool ascending, const std::optional<QList<int>> &subset)
{
    // The main mode is set even without redraw, which only moves the focus to the view.
    mdlMain::SetMode(WindowMode::Main);
    if (!redraw) {
        focusControl();
        return;
    }
    const ViewRequest request{list, keepRecord, caretPos, ascending, subset};
    // A call made from inside a running rendering only stores its request, a newer one replacing
    // an older one; the loop below renders the newest once the current rendering ends, and the
    // guard clears the flag however render leaves.
    if (m_rendering) {
        m_pending = request;
        return;
    }
    m_rendering = true;
    const auto done = qScopeGuard([this] { m_rendering = false; });
    render(request);
    while (m_pending) {
        const ViewRequest next = *m_pending;
        m_pending.reset();
        render(next);
    }
}

void RecordsView::render(const ViewRequest &request)
{
    if (g_host != nullptr)
        g_host->hideCopyIcon();
    ShownList = request.list;
    // Selection and current record are cleared before the model changes; UpdateSelection at the
    // end refills them against the new offsets.
    ResetViewSelection();
    mdlMain::ShowStatus(mdlLocalize::Translate(Msg::Searching), false, false);

    DatabaseState &db = Database::State();
    RichText *control = this->control();
    ViewContext context;
    context.records = &db.list;
    context.showingDeleted = sort.ShowingDeleted;
    context.endings = DomainEndingsFrom(mdlLocalize::Translate(Msg::DomainEndings));
    context.cutNotice = [](qsizetype notShown) {
        return mdlLocalize::Translate(Msg::RecordShownCut, QString::number(notShown));
    };
    if (request.list.kind == ViewList::Kind::FileInfo)
        context.fileInfoText = g_host != nullptr ? g_host->FileInfoText() : QString();
    context.now = VbDate::Now();
    context.eventCutoff = db.EventCutoff;
    context.colorGrey = mdlMain::State().ColorGrey;
    // The memo serves the keystrokes of a search. Once no word is searched for, it goes, and the
    // memory the search took goes back to the system.
    const bool searching =
        request.list.kind == ViewList::Kind::Text && !mdlMain::SearchWords(request.list.text).isEmpty();
    // True only on the first rendering after a search with words: its memo is still valid, and the
    // reset below makes later non-search renderings see an invalid one. An empty search box counts
    // as not searching.
    const bool searchEnded = !searching && m_filterMemo.valid;
    if (!searching)
        m_filterMemo = mdlMain::FilterMemo();
    context.memo = searching ? &m_filterMemo : nullptr;
    // The records are chosen now and laid out as the view writes them.
    retireModel(BuildViewStart(request, context, -1), searchEnded);
    db.list.ShownRecordNumbers.clear();
    for (const int number : std::as_const(m_model.ShownRecordNumbers))
        db.list.ShownRecordNumbers.append(RecordIndex(number));
    SearchMatchIndex = -1;

    // Under SettingSelection, OnSelectionChanged ignores the caret moves that showing the document
    // makes; with a control the document pulls text from modelSource as needed, without one the
    // whole model is laid out at once.
    SettingSelection = true;
    if (control)
        ShowViewDocument(*control,
                         RenderViewDocumentStart(*control, modelSource(), m_model.caretTarget,
                                                 StyleFor(*control, g_host->TextMargin())),
                         m_model.caretTarget);
    else
        ExtendView(m_model, INT_MAX);
    SettingSelection = false;
    m_lastSelection.reset();

    mdlMain::ShowStatus(mdlLocalize::Translate(m_model.statusMessage, m_model.NoteCount), true, true);
    if (request.list.kind == ViewList::Kind::Text)
        LastSearchText = request.list.text;
    else if (request.list.kind == ViewList::Kind::FileInfo)
        LastSearchText = QStringLiteral("[fileinfo]");
    LastResultCount = m_model.NoteCount;
    UpdateSelection();
}

const mdlMain::ViewModel &RecordsView::wholeModel() const
{
    ExtendView(m_model, INT_MAX);
    return m_model;
}

mdlMain::ViewModelSource RecordsView::modelSource()
{
    // The source holds a weak token: after retireModel or ForgetShownText makes a new one, sources
    // held by older documents return null instead of extending the model that replaced theirs.
    return [this, token = std::weak_ptr<const bool>(m_modelToken)](int upTo) -> const mdlMain::ViewModel * {
        if (token.expired())
            return nullptr;
        ExtendView(m_model, upTo);
        return &m_model;
    };
}

void RecordsView::retireModel(mdlMain::ViewModel model, bool searchEnded)
{
    // The new token comes first, so every source of the outgoing model is dead before the swap.
    m_modelToken = std::make_shared<const bool>(true);
    auto previous = std::make_shared<mdlMain::ViewModel>(std::exchange(m_model, std::move(model)));
    // Descending without duplicates, so walks over it meet the highest record number first.
    // Example: shown 3, 7, 3, 1 gives 7, 3, 1.
    m_shownDescending = m_model.ShownRecordNumbers;
    std::sort(m_shownDescending.begin(), m_shownDescending.end(), std::greater<>());
    m_shownDescending.erase(std::unique(m_shownDescending.begin(), m_shownDescending.end()), m_shownDescending.end());
    RichText *control = this->control();
    // No document holds the old model here, so it is freed at once, and after a search memory is
    // given back right away.
    if (!control) {
        previous.reset();
        if (searchEnded)
            FreedMemory::giveBack();
        return;
    }
    if (searchEnded) {
        // The search's renderings and documents leave free blocks scattered over many pages.
        // The last rendering is freed on this thread after the paint, with the document it
        // showed; once the new document is whole too, those pages go back to the system.
        control->keepUntilPainted(std::shared_ptr<void>(nullptr, [previous = std::move(previous)](void *) mutable {
            // A shared_ptr made from nullptr still runs its deleter when its last copy goes, so
            // the control letting go of this holder is what frees previous.
            previous.reset();
        }));
        control->whenSettled([] { FreedMemory::giveBack(); });
        return;
    }
    // Freeing a rendering's texts, links and runs takes as long as a good part of the next
    // rendering, and nothing on this thread reads them any more: once the view has painted, a
    // thread of the pool frees them.
    control->keepUntilPainted(std::shared_ptr<void>(nullptr, [previous = std::move(previous)](void *) mutable {
        // The task takes previous over, so the freeing runs on the pool thread, not inside the
        // deleter.
        QThreadPool::globalInstance()->start([previous = std::move(previous)]() mutable { previous.reset(); });
    }));
}

void RecordsView::ShowModel(mdlMain::ViewModel model)
{
    // Masks are worked out before the swap; UpdateSelectionText stars selected text inside them.
    model.masks = MaskedValueSpans(model);
    retireModel(std::move(model));
    // This model comes from no records list, so no record numbers are marked shown, and the
    // selection is cleared rather than read back.
    Database::State().list.ShownRecordNumbers.clear();
    SearchMatchIndex = -1;
    SettingSelection = true;
    if (RichText *control = this->control())
        ShowViewDocument(*control, RenderViewDocumentStart(*control, m_model, StyleFor(*control, g_host->TextMargin())),
                         m_model.caretTarget);
    SettingSelection = false;
    m_lastSelection.reset();
    ResetViewSelection();
    SelRecordCount = 0;
}

QList<double> RecordsView::SearchMatches() const
{
    QList<double> out;
    // wholeModel lays out everything first, so every match of the model is listed, not only those
    // laid out so far.
    const QList<SearchMatch> &matches = wholeModel().SearchMatches;
    out.reserve(matches.size());
    for (const SearchMatch &m : matches)
        out.append(m.encoded());
    return out;
}

void RecordsView::ShowSortedList(int mode, bool saveOption, bool render, bool clearSearch,
                                 const std::optional<ViewList> &list, int keepRecord)
{
    // The adapter lives only for this call; the sort code reaches the search box, tabs and this
    // view through it.
    SortAdapter adapter(*this);
    const DatabaseState &db = Database::State();
    mdlMain::ShowSortedList(SortContext{&sort, &adapter, &db.list, db.header.DatabaseId}, mode,
                            saveOption, render, clearSearch, list, keepRecord);
}

void RecordsView::SortList(const std::optional<ViewList> &list, int record, int sortBy)
{
    SortAdapter adapter(*this);
    const DatabaseState &db = Database::State();
    mdlMain::SortList(SortContext{&sort, &adapter, &db.list, db.header.DatabaseId}, list, record, sortBy);
}

void RecordsView::ShowListed(const std::optional<QList<RecordIndex>> &list, bool redraw, int keepRecord,
                             int caretPos, bool ascending)
{
    // Without a list the search box's text is searched (an empty search without a host); with one,
    // exactly those records are shown as an array list.
    ViewList what = ViewList::search(g_host != nullptr ? g_host->searchBoxText() : QString());
    if (list) {
        QList<int> numbers;
        numbers.reserve(list->size());
        for (const RecordIndex index : *list)
            numbers.append(index.value());
        what = ViewList::array(numbers);
    }
    ShowRecords(what, redraw, keepRecord, caretPos, ascending);
}

void RecordsView::ShowListAgain(RecordIndex record)
{
    std::optional<ViewList> list;
    if (ShownList.kind == ViewList::Kind::Array)
        list = ShownList;
    SortList(list, record.value());
}

void RecordsView::LeaveDeletedList()
{
    sort.ShowingDeleted = false;
    ShowSortedList(sort.DefaultSortMode, true, false, false);
}

QList<RecordIndex> RecordsView::SelectedRecords() const
{
    QList<RecordIndex> out;
    out.reserve(SelRecords.size());
    for (const int number : SelRecords)
        out.append(RecordIndex(number));
    return out;
}

void RecordsView::ForgetShownText()
{
    m_modelToken = std::make_shared<const bool>(true);
    m_model = mdlMain::ViewModel();
    m_shownDescending.clear();
    m_filterMemo = mdlMain::FilterMemo();
    ShownList = mdlMain::ViewList();
    SelRecords.clear();
    SelRecordCount = 0;
    SelRecordOffset = 0;
    SelRecordLength = 0;
    ContextRecord = -1;
    ContextPos = 0;
    ContextKind = LinkKind::None;
    ContextLinkName.clear();
    ContextWord.clear();
    SelectedText.clear();
    ContextHidden = false;
    SelectedShown.clear();
    m_lastSelection.reset();
    if (g_host != nullptr)
        g_host->hideCopyIcon();
}

void RecordsView::ResetViewSelection()
{
    DatabaseState &db = Database::State();
    // CurrentRecord is 1-based, as UpdateSelection stores r + 1, so 0 means none.
    db.CurrentRecord = 0;
    db.SavedCurrentRecord = 0;
    SelRecordOffset = 0;
    SelRecordLength = 0;
    SelRecords.clear();
}

int RecordsView::UpdateSelection()
{
    ResetViewSelection();
    SelRecordCount = 0;
    RichText *control = this->control();
    const int s = control ? control->selStart() : 0;
    const int length = control ? control->selLength() : 0;
    const int e = s + length;
    if (!Database::State().list.Records.isEmpty()) {
        // Sentinels replaced by the first touched record's span.
        SelStartPos = 1000000000;
        SelEndPos = -1000000000;
        for (const int r : std::as_const(m_shownDescending)) {
            const int start = m_model.RecStart[r];
            const int end = m_model.RecEnd[r];
            if (end < 1)
                continue;
            // Touched: an end of the selection falls inside the record, or the record lies wholly
            // inside the selection. Example: record 100..150 and selection 90..120 touch through e
            // = 120.
            const bool touched = (start <= s && s <= end) || (start <= e && e <= end) || (s <= start && end <= e);
            if (!touched)
                continue;
            SelRecords.append(r);
            // The walk is in descending numbers, so CurrentRecord ends one above the lowest
            // touched number.
            Database::State().CurrentRecord = r + 1;
            SelStartPos = std::min(SelStartPos, start);
            SelEndPos = std::max(SelEndPos, end);
        }
        SelRecordCount = static_cast<int>(SelRecords.size());
        mdlMain::ShowStatus(QString(), false, false);
        if (SelRecordCount == 1) {
            const int r = SelRecords.front();
            // Offsets in the stored text, which differs from the shown one after a shortened
            // address or an action marker; a selection starting in the separator before the
            // record counts from its start.
            const QList<TextEdit> edits = m_model.edits.value(r);
            // Example: RecStart 100 and a selection from 98, in the separator, give shown offset 0
            // rather than -2.
            const int shownStart = std::max(0, s - m_model.RecStart[r]);
            SelRecordOffset = StoredOffset(edits, shownStart);
            SelRecordLength = StoredOffset(edits, s + length - m_model.RecStart[r]) - SelRecordOffset;
            mdlMain::ShowStatus(mdlLocalize::Translate(Msg::LastChanged,
                                                      Database::State().list.GetRecordDateText(RecordIndex(r))),
                               false, false);
        } else if (SelRecordCount > 1) {
            // Several records: the selection widens from the smallest start to the largest end of
            // those touched.
            SelectRecordRange();
            mdlMain::ShowStatus(mdlLocalize::Translate(Msg::SelectedRecords, SelRecordCount), false, false);
        }
    }
    int pos = control ? control->selStart() : 0;
    UpdateSelectionText(pos);
    PositionCopyIcon();
    mdlMain::RefreshCommands();
    return SelRecordCount;
}

void RecordsView::UpdateSelectionText(int &pos)
{
    RichText *control = this->control();
    const int s = control ? control->selStart() : 0;
    const int length = control ? control->selLength() : 0;
    int offset = 0;
    const int number = RecordAtPos(s, offset);
    // RecordAtPos gives a 1-based number or 0; with 0 the context record and offset keep their old
    // values.
    if (number > 0) {
        ContextRecord = number - 1;
        ContextPos = StoredOffset(m_model.edits.value(ContextRecord), offset);
    }
    const QList<SearchMatch> &masks = m_model.masks;
    if (length >= 1) {
        ContextKind = LinkKind::None;
        ContextLinkName.clear();
        ContextWord.clear();
        QString shown = m_model.ViewText.mid(s, length);
        // SelectedText copies shown before masking, so it keeps the real characters; only
        // SelectedShown gets stars.
        SelectedText = QString(shown).replace(ViewTextSeparator, SelectionSeparator);
        ContextHidden = false;
        for (const SearchMatch &mask : masks) {
            // Overlap of mask and selection. Example: mask 10 length 6 and selection 12 length 10
            // give 12..15, four stars from index 0 of shown.
            const int first = std::max(mask.start, s);
            const int end = std::min(mask.start + mask.length, s + length);
            if (first < end) {
                ContextHidden = true;
                shown.replace(first - s, end - first, QString(end - first, u'*'));
            }
        }
        SelectedShown = shown.replace(ViewTextSeparator, SelectionSeparator);
        return;
    }
    if (pos < 0 && control)
        pos = api::GetCharAtCursor(*control);
    // Empty to start because GetLinkAt leaves kind and name alone when no link holds pos.
    LinkKind kind = LinkKind::None;
    QString name;
    SelectedText = m_model.links.GetLinkAt(pos, kind, name);
    ContextKind = kind;
    ContextLinkName = name;
    ContextHidden = std::any_of(masks.cbegin(), masks.cend(), [pos](const SearchMatch &mask) {
        return mask.start <= pos && pos < mask.start + mask.length;
    });
    SelectedShown = ContextHidden ? QString(SelectedText.size(), u'*') : SelectedText;
    // The word under the caret of a masked value is a piece of the secret.
    ContextWord = ContextRecord >= 0 && !ContextHidden
                      ? WordAt(Database::State().list.GetRecordText(RecordIndex(ContextRecord)), ContextPos)
                      : QString();
}

int RecordsView::RecordAtPos(int pos, int &offset) const
{
    // The highest record number wins where spans share an offset; the result is r + 1, or 0 for
    // none.
    for (const int r : m_shownDescending) {
        if (m_model.RecEnd[r] < 1)
            continue;
        if (m_model.RecStart[r] <= pos && pos <= m_model.RecEnd[r]) {
            offset = pos - m_model.RecStart[r];
            return r + 1;
        }
    }
    return 0;
}

int RecordsView::GetRecordAtCaret() const
{
    RichText *control = this->control();
    int offset = 0;
    return control ? RecordAtPos(control->selStart(), offset) : 0;
}

void RecordsView::SelectRecordRange()
{
    if (RichText *control = this->control()) {
        SettingSelection = true;
        // Set under SettingSelection so OnSelectionChanged does not start another UpdateSelection
        // inside this one.
        control->setSelection(SelStartPos, SelEndPos - SelStartPos);
        SettingSelection = false;
        m_lastSelection.reset();
    }
    if (g_host != nullptr)
        g_host->CopyIco(false);
}

void RecordsView::PositionCopyIcon()
{
    SelectorPlacement placement;
    RichText *control = this->control();
    // Only the text down to the view's bottom is laid out for this: a selection starting or
    // ending below it (a huge record) needs no point further down, which would lay out the text
    // down to there at once.
    const int shownEnd = SelRecordCount > 0 && control ? control->visibleEnd() : -1;
    // Without selected records, or when the first selected character is below the view, the
    // default placement is passed on.
    if (SelRecordCount > 0 && control && SelStartPos <= shownEnd) {
        const int viewHeight = control->viewport()->height();
        const int top = control->charPos(SelStartPos).y();
        const int last = std::max(SelStartPos, SelEndPos - 1);
        // A last character below the view counts as one pixel past its bottom, setting
        // scrollBottom without laying that text out. Example: height 400 and top -30 give top 0,
        // both scroll flags and height 400.
        const int bottom = last <= shownEnd ? control->charBottom(last) : viewHeight + 1;
        placement.top = std::max(top, 0);
        placement.scrollTop = top < 0;
        placement.scrollBottom = bottom > viewHeight;
        placement.height = std::min(bottom, viewHeight) - placement.top;
        placement.selectorVisible = placement.height > 0;
    }
    if (g_host != nullptr)
        g_host->placeSelector(placement);
}

void RecordsView::UpdateSearchMatchIndex(int caret)
{
    // Ends as the index of the last match at or before the caret; -1 when the caret is before
    // every match or no match follows it.
    SearchMatchIndex = -1;
    // Records laid out later only add matches after the ones found so far, so the first match
    // after the caret is known once one is found, or once no more can come.
    for (qsizetype i = 0;;) {
        for (; i < m_model.SearchMatches.size(); ++i) {
            // Example: encoded matches 5, 12 and 30 with caret 20 stop at i = 2, giving 1.
            if (m_model.SearchMatches[i].encoded() > caret) {
                SearchMatchIndex = static_cast<int>(i) - 1;
                return;
            }
        }
        if (m_model.matchesWhole())
            return;
        // i carries over, so after more layout only the new matches are checked.
        ExtendView(m_model, static_cast<int>(m_model.displayText.size()));
    }
}

void RecordsView::OnSelectionChanged()
{
    RichText *control = this->control();
    // Changes the code makes itself, and signals without a control, are ignored; so is a signal
    // repeating the last anchor and position.
    if (SettingSelection || !control)
        return;
    const QTextCursor cursor = control->textCursor();
    const std::pair<int, int> now{cursor.anchor(), cursor.position()};
    if (m_lastSelection == now)
        return;
    m_lastSelection = now;
    UpdateSelection();
    if (!m_model.searchWords.isEmpty())
        UpdateSearchMatchIndex(control->selStart());
}

namespace mdlMain {

QString WordAt(const QString &text, int pos)
{
    static const QString delimiters = QStringLiteral(" ~!@#$%^&*()-+|\\{}[]:\";'`<>?,./\r\n\t");
    // pos is clamped to 0..size; the word is the run of non-delimiters around it, the character at
    // pos included. Example: "red apple" at 2 gives "red".
    const qsizetype at = std::clamp<qsizetype>(pos, 0, text.size());
    qsizetype start = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (delimiters.contains(text[i])) {
            start = i + 1;
            break;
        }
    }
    qsizetype end = text.size();
    for (qsizetype i = at; i < text.size(); ++i) {
        if (delimiters.contains(text[i])) {
            end = i;
            break;
        }
    }
    // Empty when pos lies between two delimiters, as in "a  b" at 2.
    return end > start ? text.mid(start, end - start) : QString();
}

} // namespace mdlMain

const RecordsView &RecordsView::instance()
{
    return g_installed.get();
}

RecordsView &mdlMain::RecordsViewState()
{
    return g_installed.get();
}

RecordsView *RecordsView::setInstance(RecordsView *view)
{
    return g_installed.install(view);
}
