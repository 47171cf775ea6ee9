#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class RichText;

// Filtering and insertion of the pick list, apart from its window.
namespace DicList {

// The list text's lines: with a filter (not blank), the candidates matching the filter and "*"
// without regard to case (wildcards in the filter act as wildcards); value mode (tip 1) leaves out
// a candidate equal to the filter, name mode capitalises each one. A blank filter keeps all.
[[nodiscard]] QStringList FilterCandidates(const QStringList &list, const QString &filter, int tip);

// What choosing an item does to the editor: the text that replaces the replaceLength characters
// before the caret (and the selection), then what follows.
struct Insertion {
    enum class Then { Close, DatePicker, DropDownAgain };
    QString text;
    int replaceLength = 0;
    Then then = Then::Close;
    friend bool operator==(const Insertion &, const Insertion &) = default;
};
// previous: the editor's character before the caret (null at the start). comma: the value was
// chosen with ","; byMouse: with a click, which never opens the date picker.
[[nodiscard]] Insertion ComputeInsertion(QChar previous, const QString &item, int filterLen, int tip, bool comma = false,
                                         bool byMouse = false);

} // namespace DicList

// The pick list: a top-most pop-up under the editor's caret that completes parameter names and
// values. It never takes activation while the user types: the editor keeps the focus until it
// hands it over.
class frmDicList : public QWidget {
    Q_OBJECT

public:
    explicit frmDicList(QWidget *parent = nullptr);
    ~frmDicList() override;

    // Fills, sizes and shows the list at (X, Y + 15) screen pixels for the editor Src, one line
    // per entry, as wide as the longest within the screen (longer ones shortened with "…") and
    // ending below a whole line; closes it when nothing is left to offer.
    void DropDown(RichText *Src, int X, int Y, const QStringList &List, const QString &Filter, int Tip);
    void CloseMe();
    // Selects the whole line of ctl that holds its caret.
    static void SelItem(RichText &ctl);
    // Gives the keyboard to the list (Down in the editor).
    void TakeFocus();
    // True while the list holds the keyboard the editor handed over.
    [[nodiscard]] bool HasKeyboard() const { return m_handedOver && isVisible(); }
    // tmrClose's tick: closes the list unless keepOpen holds.
    void tmrClose_Timer();

    // The editor the list serves, the typed filter's length and the mode (1 values, 2 names).
    QPointer<RichText> rchSrc;
    int FilterLen = 0;
    int Tip = 0;

    RichText *Rich = nullptr;
    QTimer tmrClose;

    // After a name was completed: the editor's list again (by default nothing).
    std::function<void()> dropDownAgain;
    // After "Event: " was completed by key: the date dialog.
    std::function<void()> showDatePicker;
    // The list stays open while this holds: by default while one of the program's windows is
    // active.
    std::function<bool()> keepOpen;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The list's greatest height; its least width, however little room the screen leaves.
    static constexpr int MaxListHeight = 120;
    static constexpr int MinListWidth = 120;
    // Left indent of the entries, in pixels.
    static constexpr int EntryIndent = 3;

    // Width the list takes beside the text of its widest line.
    [[nodiscard]] int listChrome() const;
    bool Rich_KeyDown(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    void InsertChosen(bool comma, bool byMouse);
    void ForwardKey(const QString &text, bool backspace);
    // Gives the keyboard back to the editor.
    void FocusEditor(RichText &editor);

    // The editor handed the keyboard over (TakeFocus); until then activation goes back to it.
    bool m_handedOver = false;
    // The entries shown, one a line, whole.
    QStringList m_items;
};
