#pragma once

#include "mainwindow/RichTextEditorControl.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QWidget;
class RichText;
class frmDate;
class frmDicList;

// The main window's record editor: its change handler (dirty state, auto-save, undo recording,
// the column calculator, the empty last line), its keys, the caret report, the editor toolbar,
// the parameter icon, the pick list and the date dialog, and clicks on the tag strip.
class frmMainEditor : public QObject {
    Q_OBJECT

public:
    // txtEdit: the record editor; txtTags: the tag strip above it; window: owner of the pop-ups.
    frmMainEditor(RichText &txtEdit, RichText *txtTags, QWidget *window);
    ~frmMainEditor() override;

    // Connects the window's controls: the save button, the parameter icon, the editor toolbar
    // (its template button gets the template menu) and the tag strip's arrows, which open and
    // close the strip through showTags.
    void Attach(QWidget *save, QWidget *paramIco, QToolBar *TBE, const std::array<QLabel *, 2> &exp,
                std::function<void(bool)> showTags);

    // Left indent of every paragraph of the editor, in pixels.
    int Gap = 10;
    // Side of the parameter icon where the caret's line is tall enough.
    static constexpr int ParamIconSize = 16;
    // The setting "AutoSave" as read at start-up.
    bool AutoSaveOn = true;
    // True while a change handler runs; changes it makes itself are ignored.
    bool EditChanging = false;
    // True while the handler moves the selection itself; the caret report is quiet meanwhile.
    bool SettingSelection = false;

    QTimer tmrAutoSave;
    QTimer tmrUndoRec;
    // The save button of the caption bar and the parameter icon; optional.
    QPointer<QWidget> pctSave;
    QPointer<QWidget> pctParamIco;

    void txtEdit_Change();
    // True when the key was taken.
    bool txtEdit_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void txtEdit_KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void txtEdit_SelChange();
    void tmrAutoSave_Timer();
    void tmrUndoRec_Timer();
    void pctSave_Click();
    // Editor toolbar: buttons 1 to 7; any other index inserts the template of key (an entry of
    // the template button's menu).
    void TBE_ButtonClick(int index, const QString &key = QString());
    // Entries of a toolbar's template menu (editorToolbar: whole-text templates only); each
    // inserts its template.
    void FillTemplateMenu(QMenu &menu, bool editorToolbar);
    // Gives a toolbar button a drop-down with the template menu, filled each time it opens.
    void AttachTemplateMenu(QAction *button, bool editorToolbar);
    // The delete button in mode "Edit": removes the selection.
    void DeleteText();
    // Commits and leaves the editor when the record changed, else leaves it.
    void FinishEdit();

    // Parameter names and values offered in the pick list; force: an empty line offers names.
    void DropDownList(bool Force);
    // Shows the parameter icon beside the caret, within the caret's line, or hides it.
    void ParamIco();
    void pctParamIco_Click();
    // The tag strip's arrows: 1 opens it, 0 closes it; the choice is kept in "ShowTags".
    void pctExp_Click(int Index);
    // A click on the tag strip: the tag under its caret goes to the record's "Tags:" line.
    void txtTags_Click();
    // The date dialog at the editor's caret.
    void ShowDatePicker();

    // What the database layer drives.
    [[nodiscard]] EditorControl *RecordEditor() { return &m_editorControl; }
    [[nodiscard]] EditorControl *TagStrip() { return m_tagsControl.get(); }
    void SetAutoSaveTimer(bool enabled);
    void SetSaveIconVisible(bool visible);
    [[nodiscard]] bool PickListVisible() const;
    void ClosePickList();
    // Gives every line of the editor the left margin.
    void KeepIndent();

    [[nodiscard]] frmDicList &PickList();
    [[nodiscard]] frmDate &DateDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Places the parameter icon again when the editor scrolls or rewraps.
    void FollowCaretWithIcon();
    void ColumnCalculator();
    void EmptyLastLine();
    [[nodiscard]] QString TagAtCaret() const;
    // The tag of the tag box that holds an offset; empty between the tags.
    [[nodiscard]] static QString TagAt(int offset);
    // The pointer over the tag box, in viewport pixels.
    void txtTags_MouseMove(QPoint point);

    std::function<void(bool)> m_showTags;
    std::array<QPointer<QLabel>, 2> m_exp;
    RichText &m_txtEdit;
    QPointer<RichText> m_txtTags;
    QPointer<QWidget> m_window;
    RichTextEditorControl m_editorControl;
    std::unique_ptr<RichTextEditorControl> m_tagsControl;
    std::unique_ptr<frmDicList> m_dicList;
    std::unique_ptr<frmDate> m_date;
};
