#pragma once

#include "app/MouseCursor.h"
#include "app/RecordsView.h"
#include "app/mdlMain_choices.h"
#include "foundation/Msg.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QMimeData;
class clsClipBoard;
class frmMain;

// Calls of the records view's handlers into editing, deleting, copying and the context menu,
// which other parts of the program provide (the main window's menus).
class RecordsViewActions {
public:
    virtual ~RecordsViewActions() = default;
    // Opens the record at the caret (empty text), or a new record holding the text.
    virtual void BeginEdit(const QString &text) = 0;
    virtual void EditAtPosition(const QString &text, int caret) = 0;
    virtual void ConfirmDeleteRecords() = 0;
    virtual void ToggleSearchDropDown() = 0;
    // Brings back the records of the last deletion (the record undo stack).
    virtual void UndoDeletion() = 0;
    // The context menu's copy command.
    virtual void mnuPopCopy_Click() = 0;
    virtual void PasteClipboard() = 0;
    // The template whose hot key is the letter; empty when none.
    [[nodiscard]] virtual QString templateForHotKey(QChar letter) = 0;
    virtual void InsertTemplate(const QString &name) = 0;
    // 1: the click action on the link at the caret; 2: prepares the context menu's captions.
    virtual void ShowTextContextMenu(int action) = 0;
    virtual void popupContextMenu(const QPoint &globalPos) = 0;
    virtual void OpenDroppedFile(const QMimeData &data) = 0;
    // The program's clipboard helper; nullptr while there is none.
    [[nodiscard]] virtual clsClipBoard *clipboard() = 0;

    // What the list modes and the information page need.
    virtual void ShowCalcHistory(const QString &expr, const QString &result) = 0;
    // True when the search box holds a calculation, whose result is then shown.
    [[nodiscard]] virtual bool ShowCalculation() = 0;
    [[nodiscard]] virtual QString FileInfoText() = 0;
};

// Hint and cursor for the link under the pointer.
struct HoverHint {
    // Nothing clears the status line.
    std::optional<Msg> message;
    bool withKindName = false;
    MouseCursor cursor = MouseCursor::Arrow;
};

// By link kind, what a click gives the copy stack and whether Ctrl is held.
[[nodiscard]] HoverHint HoverHintFor(LinkKind kind, CopyStackClick click, bool ctrl);

// The records view `text` of the main window: its key, mouse, selection and drop handlers, and
// the window side of the records view (RecordsViewHost). The main window creates one when it
// loads and keeps it until it unloads; the window side's guard registers it as the view's host.
class frmMainRecords : public QObject, public RecordsViewHost {
    Q_OBJECT

public:
    frmMainRecords(frmMain &form, RecordsViewActions &actions, const RecordsView &view = RecordsView::instance());
    // The handlers act through these from now on.
    void setActions(RecordsViewActions &actions);

    // Handlers; the Boolean ones return true when they took the event.
    bool text_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool text_KeyPress(const QString &typed, int key, Qt::KeyboardModifiers modifiers);
    bool text_MouseDown(Qt::MouseButton button, const QPoint &pos);
    void text_MouseUp(Qt::MouseButton button, const QPoint &pos, const QPoint &globalPos);
    bool text_DblClick();
    void text_MouseMove(Qt::MouseButtons buttons, const QPoint &pos, bool ctrl);
    void text_SelChange();
    void text_GotFocus();
    // A mouse-wheel turn over the search box.
    void Wheel();
    void pctCopyIco_Click();
    // The Ctrl+letter template insertion; true when a template took the key.
    bool InsertKeyCode(int key);

    // Clock of the click times (seconds since midnight); tests set their own.
    std::function<double()> clock;

    double LastViewClickTime = 0;
    QString HoverTarget;
    QString HoverKindName;
    MouseCursor HoverCursor = MouseCursor::Arrow;

    // RecordsViewHost
    RichText *recordsView() override;
    void focusRecordsView() override;
    void hideCopyIcon() override;
    // Shows, moves or hides the copy icon beside the selection or the caret line; with
    // useStored the icon keeps its text and only follows the anchor.
    void CopyIco(bool useStored) override;
    void placeSelector(const SelectorPlacement &placement) override;
    int TextMargin() override;
    QString searchBoxText() override;
    void markSortTab(int mode) override;
    void focusSearchBox() override;
    void ShowCalcHistory(const QString &expr, const QString &result) override;
    bool ShowCalculation() override;
    QString FileInfoText() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmMain &m_form;
    RecordsViewActions *m_actions;
    const RecordsView &m_view;
    // Places the copy icon once the records' height has stopped changing: the layout of a long
    // text goes on in steps, each of which changes the scroll range.
    QTimer m_placeAfterLayout;
};
