#pragma once

#include "database/ListMode.h"
#include "database/TextList.h"
#include "mainwindow/frmMain_records.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QTableView;
class QWidget;
class RichText;

// Puts a typed character into the search box at its caret, or deletes the one before the caret
// for Backspace, and gives the box the focus: typing elsewhere continues in the search.
void TypeIntoSearchBox(RichText &box, const QString &typed, bool backspace);

// What the search box needs of the rest of the main window; without one (a box on its own) Space
// and Ctrl+key stay the box's. The search itself and its outcome are the records view's.
class SearchBoxHost {
public:
    virtual ~SearchBoxHost() = default;
    // Begins editing the record at the records view's caret.
    virtual void EditAtPosition() = 0;
    // Ctrl+key in the search box: a template's key; true when it was taken.
    virtual bool InsertKeyCode(int key) = 0;
};

// Widths of the drop list's three columns and the one drawn in window text, for the pointer at
// x over a list of width w whose first two columns are w0 and w1 wide; none for x < 0.
struct SearchColumns {
    std::array<int, 3> widths{};
    int active = 0;
    friend bool operator==(const SearchColumns &, const SearchColumns &) = default;
};
[[nodiscard]] std::optional<SearchColumns> SearchListColumns(int x, int w, int w0, int w1);

// The drop list's rows: row i holds the i-th saved search, tag and site, or nothing where a
// list is shorter. It keeps the lists as they were when set (copies that share their buffers),
// so a list the database replaces later changes nothing shown until the next fill.
class SearchListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // New rows; each column's text takes its colour from the list again (the searches teal).
    void setLists(const TextList &searches, const TextList &tags, const TextList &sites, const QColor &searchColor);
    // The colour of one column's text.
    void setColumnForeground(int column, const QColor &color);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    std::array<TextList, 3> m_columns;
    // An invalid colour leaves the list's own.
    std::array<QColor, 3> m_foreground;
};

// The search row of the main window: the search box txtSearch (one line of rich text), its
// clear and drop-down buttons, the drop list lstSearch and the sort tabs. It searches 500 ms
// after the last keystroke and keeps a search that found records 5 s after it.
class SearchBox : public QObject {
    Q_OBJECT

public:
    struct Controls {
        RichText *txtSearch = nullptr;
        QTableView *lstSearch = nullptr;
        QWidget *pctClearSearch = nullptr;
        QWidget *pctDropdown = nullptr;
        std::array<QWidget *, Database::ListMode::Count> pctSort{};
        // The search row's icon: a magnifier for a search, a calculator for a calculation.
        QWidget *imgSearch = nullptr;
        QWidget *imgCalc = nullptr;
    };

    static constexpr int SearchDelay = 500;
    static constexpr int SaveDelay = 5000;
    // Info line hint while typing.

    explicit SearchBox(const Controls &controls, QObject *parent = nullptr);

    // The window's side of the box; nullptr (the start) leaves those keys and clicks inert.
    void setHost(SearchBoxHost *host);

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
    // The next background picture of the program's "skin" folder, stored and painted.
    void pctSearchClick();

    // Drop list (application control's procedures for it). While an open still builds the tag and
    // site lists, the list is filled when it drops down.
    void FillSearchList();
    void LoadSearches();
    void ToggleSearchDropDown();
    void PickSearchFromList();

    // The icon of the search row for a calculation (true) or a search.
    void setCalculatorShown(bool calculator);
    // When the box holds a calculation: shows it in the calculator view and returns true.
    bool ShowCalculation();
    // The calculator view with a calculation added (none when expr is empty).
    void ShowCalcHistory(const QString &expr, const QString &result);

    QTimer tmrSearch;
    QTimer tmrSearchList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSearchListNow();
    // The width inside the drop list that its columns share: inside its frame, beside the
    // scroll bar its rows need.
    [[nodiscard]] int listRoom() const;
    // Shares that width: a third less a little for the searches and the tags, the rest for the
    // record names.
    void shareListWidth();

    Controls m_controls;
    SearchListModel *m_listModel = nullptr;
    // The list's contents wait for the tag and site lists of an open.
    bool m_listStale = false;
    QWidget *m_listViewport = nullptr;
    SearchBoxHost *m_host = nullptr;
};

// The records view's calls that belong to the search row: the drop list and the calculator. The
// window's own set of records-view actions derives from it.
class SearchRowActions : public RecordsViewActions {
public:
    explicit SearchRowActions(SearchBox &search) : m_search(search) {}

    void ToggleSearchDropDown() override { m_search.ToggleSearchDropDown(); }
    void ShowCalcHistory(const QString &expr, const QString &result) override
    {
        m_search.ShowCalcHistory(expr, result);
    }
    bool ShowCalculation() override { return m_search.ShowCalculation(); }

private:
    SearchBox &m_search;
};

// The main window's side of the search box, through the records view's handlers: Space at the
// start edits the record at the records view's caret, Ctrl+key inserts a template.
class WindowSearchHost : public SearchBoxHost {
public:
    WindowSearchHost(std::function<RecordsViewActions *()> actions, std::function<frmMainRecords *()> records)
        : m_actions(std::move(actions)), m_records(std::move(records))
    {
    }

    void EditAtPosition() override
    {
        if (RecordsViewActions *actions = m_actions())
            actions->EditAtPosition(QString(), 0);
    }
    bool InsertKeyCode(int key) override
    {
        frmMainRecords *records = m_records();
        return records && records->InsertKeyCode(key);
    }

private:
    std::function<RecordsViewActions *()> m_actions;
    std::function<frmMainRecords *()> m_records;
};
