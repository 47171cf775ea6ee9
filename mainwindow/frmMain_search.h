#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>
#include <utility>

namespace mdlMain {
struct CalcViewModel;
}
class QLabel;
class QTableWidget;
class QWidget;
class RichText;

// The outcome of the last search as the records view's rendering left it.
struct SearchOutcome {
    QString LastSearchText;
    int LastResultCount = 0;
    // Start and length of every coloured match in the records view, in view order.
    QList<std::pair<int, int>> SearchMatches;
    int NoteCount = 0;
};

// What the search box needs of the rest of the main window and of application control. The
// defaults do nothing, so the box works on its own in tests.
class SearchBoxHost {
public:
    virtual ~SearchBoxHost() = default;
    // Filters the records by the search box's text and renders them in the current order.
    virtual void SortList() {}
    // Lists the records in a sort mode (the sort tabs).
    virtual void ShowSortedList(int /*mode*/) {}
    [[nodiscard]] virtual SearchOutcome searchOutcome() const { return {}; }
    virtual void focusRecordsView() {}
    // Begins editing the record at the records view's caret.
    virtual void EditAtPosition() {}
    // Ctrl+key in the search box: a template's key; true when it was taken.
    virtual bool InsertKeyCode(int /*key*/) { return false; }
    // Selects a match in the records view without treating it as a user selection.
    virtual void selectMatch(int /*start*/, int /*length*/) {}
    virtual void ShowStatus(const QString & /*message*/, bool /*keep*/, bool /*hold*/) {}
    virtual void setFocusedControl(const QString & /*name*/) {}
    // Loads a background picture and applies it.
    virtual void applySkin(const QString & /*path*/) {}
    // Text colour of the drop list's inactive columns.
    [[nodiscard]] virtual QColor colorGreyLight() const { return QColor(153, 153, 153); }
};

// Widths of the drop list's three columns and the one drawn in window text, for the pointer at
// x over a list of width w whose first two columns are w0 and w1 wide; none for x < 0.
struct SearchColumns {
    std::array<int, 3> widths{};
    int active = 0;
    friend bool operator==(const SearchColumns &, const SearchColumns &) = default;
};
[[nodiscard]] std::optional<SearchColumns> SearchListColumns(int x, int w, int w0, int w1);

// The info line's text while stepping through the matches: "2 of 3 in 2 notes".
[[nodiscard]] QString SearchMatchStatus(int index, int count, int noteCount);

// The background picture after current (the "skinfile" setting) among count pictures named by
// number in folder; the first when current names none or the last.
[[nodiscard]] QString NextSkinFile(const QString &current, const QString &folder, int count);

// The calculator view: adds the calculation (none when expr is empty) to the calculator's
// history and writes the history into the records view, each separator a line in lineColour,
// every paragraph indented by textMargin pixels and the newest result large. The caret goes to
// the start. The returned model holds ViewText and the entries for their link spans.
mdlMain::CalcViewModel ShowCalcHistory(RichText &view, const QString &expr, const QString &result,
                                       int textMargin, const QColor &lineColour);

// The search row of the main window: the search box txtSearch (one line of rich text), its
// clear and drop-down buttons, the drop list lstSearch and the sort tabs. It searches 500 ms
// after the last keystroke and keeps a search that found records 5 s after it.
class SearchBox : public QObject {
    Q_OBJECT

public:
    struct Controls {
        RichText *txtSearch = nullptr;
        QTableWidget *lstSearch = nullptr;
        QWidget *pctClearSearch = nullptr;
        QWidget *pctDropdown = nullptr;
        std::array<QWidget *, 7> pctSort{};
    };

    static constexpr int SearchDelay = 500;
    static constexpr int SaveDelay = 5000;
    // Info line hint while typing.
    static constexpr int MsgSearchHint = 62;

    SearchBox(const Controls &controls, SearchBoxHost &host, QObject *parent = nullptr);

    // Handlers of the controls.
    void txtSearch_Change();
    // True when the key was taken.
    bool txtSearch_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void txtSearch_GotFocus();
    void tmrSearch_Timer();
    void tmrSearchList_Timer();
    bool lstSearch_KeyDown(int key);
    // A typed character (or Backspace) goes on in the search box; true when taken.
    bool lstSearch_KeyPress(const QString &typed, int key, Qt::KeyboardModifiers modifiers);
    void lstSearch_MouseMove(int x);
    void pctClearSearch_Click();
    void pctSort_Click(int index);
    // The next background picture.
    void pctSearchClick();

    // Drop list (application control's procedures for it).
    void FillSearchList();
    void LoadSearches();
    void ToggleSearchDropDown();
    void PickSearchFromList();

    [[nodiscard]] int SearchMatchIndex() const { return m_matchIndex; }

    QTimer tmrSearch;
    QTimer tmrSearchList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Controls m_controls;
    SearchBoxHost &m_host;
    int m_matchIndex = 0;
};
