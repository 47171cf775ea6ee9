#pragma once

#include "app/mdlMain_render.h"
#include "app/mdlMain_sort.h"
#include "app/mdlMain_view.h"
#include "database/RecordIndex.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class RichText;

// Where the selector strip and its icons go beside the records view (viewport pixels).
struct SelectorPlacement {
    bool selectorVisible = false;
    // Top of the selected range, and the visible part's height.
    int top = 0;
    int height = 0;
    // The range starts above / ends below the visible part.
    bool scrollTop = false;
    bool scrollBottom = false;
};

// What the records view needs of the main window and the search box. The main window registers
// its implementation while it exists; without one the view keeps its state and shows nothing (no
// information page, an empty search text, no calculation), so its logic runs without a window.
class RecordsViewHost {
public:
    virtual ~RecordsViewHost() = default;
    // The records view control `text`; nullptr while there is none.
    [[nodiscard]] virtual RichText *recordsView() = 0;
    virtual void focusRecordsView() = 0;
    virtual void hideCopyIcon() = 0;
    // Places the copy icon for the caret or selection.
    virtual void CopyIco(bool param) = 0;
    virtual void placeSelector(const SelectorPlacement &placement) = 0;
    // Left indent of the text views, pixels.
    [[nodiscard]] virtual int TextMargin() = 0;
    // The database information page.
    [[nodiscard]] virtual QString FileInfoText() = 0;
    // The search box's text.
    [[nodiscard]] virtual QString searchBoxText() = 0;

    // List modes.
    virtual void markSortTab(int mode) = 0;
    virtual void focusSearchBox() = 0;
    virtual void ShowCalcHistory(const QString &expr, const QString &result) = 0;
    // When the search box holds a calculation: shows its result in the calculator history and
    // returns true; false lets the search box's text list the records.
    [[nodiscard]] virtual bool ShowCalculation() = 0;
};

// The records view: what is shown (the last rendering), the selection state derived from the
// control, and the list mode. One object for the program, reached through instance(). Mode,
// status line, lock notice and command state go through application control (mdlMain).
class RecordsView {
public:
    RecordsView();

    // The program's records view, which the application context installs, as the window reads
    // it; application control changes it through mdlMain::RecordsViewState()
    // (app/internal/StateAccess.h), the window through the procedures of app/mdlMain_listing.h.
    [[nodiscard]] static const RecordsView &instance();
    // Installs a view (nullptr: none) and returns the one installed before. The context guard
    // (app/AppContext.h) is the one caller.
    static RecordsView *setInstance(RecordsView *view);

    // Registers the window side of the view (nullptr: none) and returns the one registered
    // before. The window side's guard (app/WindowSide.h) is the one caller.
    static RecordsViewHost *SetHost(RecordsViewHost *host);
    // The registered host; nullptr without a main window.
    [[nodiscard]] static RecordsViewHost *host();
    // The records view control; nullptr without a main window.
    [[nodiscard]] static RichText *control();
    // Gives the records view control the focus, when there is one.
    void focusControl() const;

    // --- Rendering ---------------------------------------------------------------------------

    // Rebuilds the view. A call made while a rendering runs is kept (the latest one) and run
    // once when that rendering has finished.
    void ShowRecords(const mdlMain::ViewList &list, bool redraw = true, int keepRecord = 0,
                     int caretPos = 0, bool ascending = false,
                     const std::optional<QList<int>> &subset = std::nullopt);
    void ShowRecords(const mdlMain::ViewRequest &request);

    // Shows a model built elsewhere (the calculator history) in place of a rendering of records:
    // no record is listed, the model's text becomes ViewText and the selection starts afresh.
    void ShowModel(mdlMain::ViewModel model);

    // Drops every text of the last rendering and of the selection (record texts, link values,
    // the copy icon's text), as when the database is locked or closed.
    void ForgetShownText();

    // The last rendering, whole. The view lays out the records as it writes them; these lay out
    // the rest first.
    [[nodiscard]] const mdlMain::ViewModel &model() const { return wholeModel(); }
    [[nodiscard]] const QString &ViewText() const { return wholeModel().ViewText; }
    [[nodiscard]] const LinkTable &links() const { return wholeModel().links; }
    // The link over the character at a view offset of the shown document, as links().GetLinkAt
    // finds it; the records down to there are laid out already.
    [[nodiscard]] QString linkAt(int pos, LinkKind &kind, QString &kindName) const
    {
        return m_model.links.GetLinkAt(pos, kind, kindName);
    }
    // The last rendering as far as it is laid out: what the view has written, and maybe more.
    [[nodiscard]] const mdlMain::ViewModel &laidOut() const { return m_model; }
    [[nodiscard]] int NoteCount() const { return m_model.NoteCount; }
    // The search matches in their packed form (offset + length / 1000).
    [[nodiscard]] QList<double> SearchMatches() const;
    [[nodiscard]] int SearchMatchCount() const { return static_cast<int>(wholeModel().SearchMatches.size()); }

    mdlMain::ViewList ShownList;
    QString LastSearchText;
    int LastResultCount = 0;
    int SearchMatchIndex = -1;
    bool SettingSelection = false;

    // --- List modes --------------------------------------------------------------------------

    mdlMain::SortState sort;
    void ShowSortedList(int mode, bool saveOption, bool render, bool clearSearch,
                        const std::optional<mdlMain::ViewList> &list = std::nullopt, int keepRecord = 0);
    void SortList(const std::optional<mdlMain::ViewList> &list = std::nullopt, int record = -1, int sortBy = -1);
    // Renders the given records, or with nothing all that match the search box's text; redraw
    // false keeps what the view shows; keepRecord is the number (index + 1) of the record to
    // show; ascending false walks the list from its end.
    void ShowListed(const std::optional<QList<RecordIndex>> &list, bool redraw, int keepRecord = 0, int caretPos = 0,
                    bool ascending = true);
    // The list shown before an edit comes back in the current sort mode, on the given record: a
    // list of records as it was, a search applied again.
    void ShowListAgain(RecordIndex record);
    // Leaves the list of deleted records for the default list mode.
    void LeaveDeletedList();

    // --- Selection -----------------------------------------------------------------------------

    // Record indexes touched by the selection, highest first.
    QList<int> SelRecords;
    // The same records as indexes; deleting and restoring treat the last one as the record to
    // show next.
    [[nodiscard]] QList<RecordIndex> SelectedRecords() const;
    int SelRecordCount = 0;
    int SelStartPos = 0;
    int SelEndPos = 0;
    // Offsets in the record's stored text.
    int SelRecordOffset = 0;
    int SelRecordLength = 0;
    // Record index at the caret (-1: none) and the caret's offset in its stored text.
    int ContextRecord = -1;
    int ContextPos = 0;
    LinkKind ContextKind = LinkKind::None;
    QString ContextLinkName;
    QString ContextWord;
    QString SelectedText;
    // The context touches a masked value: the value under the caret, or a selection over part
    // of one. Its text then never goes into a caption or a search.
    bool ContextHidden = false;
    // The selection as the view shows it, masked values as "*".
    QString SelectedShown;

    void ResetViewSelection();
    // Derives the selection state from the control, with the database's CurrentRecord (lowest
    // touched record index + 1, 0 when none); returns the number of touched records.
    int UpdateSelection();
    // Context of a position (below 0: the character under the mouse pointer, written back).
    void UpdateSelectionText(int &pos);
    // Record index + 1 whose range holds pos, 0 when none; offset := pos - its start.
    [[nodiscard]] int RecordAtPos(int pos, int &offset) const;
    // Record index + 1 whose range holds the caret, 0 when none.
    [[nodiscard]] int GetRecordAtCaret() const;
    void SelectRecordRange();
    void PositionCopyIcon();
    // Follows the caret: the match stepped to next is the first one after it.
    void UpdateSearchMatchIndex(int caret);

    // Selection change of the control (caret moved or selection changed); a repeat of the last
    // handled (anchor, position) is skipped.
    void OnSelectionChanged();

private:
    void render(const mdlMain::ViewRequest &request);
    // Makes the model the shown one; the previous one is freed after the view's next paint.
    // When a search has ended, the allocator's free pages then go back to the system.
    void retireModel(mdlMain::ViewModel model, bool searchEnded = false);

    [[nodiscard]] const mdlMain::ViewModel &wholeModel() const;
    // Where the view's document takes the shown model from, laid out as far as it writes.
    [[nodiscard]] mdlMain::ViewModelSource modelSource();

    // Laid out as far as the view's document is written, at least: every offset the control
    // holds, and so every selection, lies in the records laid out.
    mutable mdlMain::ViewModel m_model;
    // Replaced with the model: a document's writer lays out only the model it was made for.
    std::shared_ptr<const bool> m_modelToken = std::make_shared<const bool>(true);
    // The records the model lists, highest number first, each once: the records whose ranges
    // the selection is looked up in.
    QList<int> m_shownDescending;
    mdlMain::FilterMemo m_filterMemo;
    bool m_rendering = false;
    std::optional<mdlMain::ViewRequest> m_pending;
    std::optional<std::pair<int, int>> m_lastSelection;
};

namespace mdlMain {

// The word of text around a 1-based position: from after the last delimiter at or before pos to
// before the first delimiter after it.
[[nodiscard]] QString WordAt(const QString &text, int pos);

} // namespace mdlMain
