/*
 * Runs the search row: the rich-text search box, its drop list of saved searches, tags and sites,
 * the clear and drop-down buttons and the sort tabs. SearchBox filters the events of all these
 * widgets and routes keys and clicks to its handlers. Each keystroke restarts two timers:
 * tmrSearch re-sorts the shown list SearchDelay after the last key, and tmrSearchList saves the
 * search and refills the drop list once SaveDelay has passed with the list closed. SearchListModel
 * holds the three lists side by side, and SearchListColumns widens whichever column the pointer is
 * over. While the database's index lists are pending, the drop list is only marked stale
 * (m_listStale) and is filled when it opens.
 */
#include "mainwindow/frmMain_search.h"
#include "app/mdlMain_listing.h"
#include "foundation/SettingKeys.h"

#include "app/RecordsView.h"
#include "app/mdlMain.h"
#include "app/mdlMain_calc.h"
#include "app/mdlMain_choices.h"
#include "app/mdlMain_render.h"
#include "app/mdlMain_searches.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/mdlLocalize.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>
#include <QTableView>

#include <QBrush>

#include <algorithm>
#include <cmath>

// The hovered column gets 70% of w and the other two get 10% each, except that the last column
// takes 80% when hovered and 20% otherwise. Example: w=300, w0=w1=96, x=150 is past 96 but not
// past 192, so column 1 is active with widths 30, 210, 60.
std::optional<SearchColumns> SearchListColumns(int x, int w, int w0, int w1)
{
    // A pointer left of the list yields no layout, and the caller then changes nothing.
    if (x < 0)
        return std::nullopt;
    // Each part is rounded on its own, so the three parts need not add up to w;
    // lstSearch_MouseMove lets the last column take the remainder.
    const auto part = [w](double fraction) { return static_cast<int>(std::lround(w * fraction)); };
    // A pointer exactly on a boundary belongs to the column to its left.
    if (x <= w0)
        return SearchColumns{{part(0.7), part(0.1), part(0.2)}, 0};
    if (x <= w0 + w1)
        return SearchColumns{{part(0.1), part(0.7), part(0.2)}, 1};
    return SearchColumns{{part(0.1), part(0.1), part(0.8)}, 2};
}

// A full reset, because the row count can change with the lists. The two other columns get invalid
// colours, so data() gives them no foreground and the view keeps its own.
void SearchListModel::setLists(const TextList &searches, const TextList &tags, const TextList &sites,
                               const QColor &searchColor)
{
    beginResetModel();
    m_columns = {searches, tags, sites};
    m_foreground = {searchColor, QColor(), QColor()};
    endResetModel();
}

// Uses at(), so a column outside 0..2 throws std::out_of_range. An unchanged colour returns early,
// so mouse moves within the same column emit nothing.
void SearchListModel::setColumnForeground(int column, const QColor &color)
{
    if (m_foreground.at(std::size_t(column)) == color)
        return;
    m_foreground.at(std::size_t(column)) = color;
    // With no rows there is no valid index range to report, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::ForegroundRole});
}

int SearchListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // There are as many rows as the longest of the three lists; shorter columns show empty text
    // past their end.
    return int(std::max({m_columns[0].size(), m_columns[1].size(), m_columns[2].size()}));
}

int SearchListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SearchListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const std::size_t column = std::size_t(index.column());
    if (role == Qt::DisplayRole) {
        const TextList &texts = m_columns[column];
        // A row past the end of this column's list shows an empty string rather than an invalid
        // value.
        return index.row() < texts.size() ? texts.at(index.row()) : QString();
    }
    // An invalid colour yields no foreground value, so the view draws the text in its default
    // colour.
    if (role == Qt::ForegroundRole && m_foreground[column].isValid())
        return QBrush(m_foreground[column]);
    return {};
}

// Wires the widgets. The list starts hidden, and exactly one of the clear and drop-down buttons
// shows, depending on whether the box starts with text.
SearchBox::SearchBox(const Controls &controls, QObject *parent) : QObject(parent), m_controls(controls)
{
    // Single-shot and restarted on each change, so the sort runs once, SearchDelay after the last
    // keystroke.
    tmrSearch.setSingleShot(true);
    tmrSearch.setInterval(SearchDelay);
    connect(&tmrSearch, &QTimer::timeout, this, &SearchBox::tmrSearch_Timer);
    // Not single-shot: while the drop list is open the save is tried again every 5 s.
    tmrSearchList.setInterval(SaveDelay);
    connect(&tmrSearchList, &QTimer::timeout, this, &SearchBox::tmrSearchList_Timer);

    RichText *box = m_controls.txtSearch;
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    // Key and focus events reach txtSearch_KeyDown and txtSearch_GotFocus before the box handles
    // them; a true return keeps the key from the box.
    box->installEventFilter(this);
    connect(box, &RichText::charactersChanged, this, &SearchBox::txtSearch_Change);

    QTableView *list = m_controls.lstSearch;
    // Parented to the list, so Qt deletes the model together with the list.
    m_listModel = new SearchListModel(list);
    list->setModel(m_listModel);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    // The columns share the list's width: no scroll bar across its last row.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tracking on both the list and its viewport delivers move events without a pressed button,
    // which lstSearch_MouseMove needs to widen the hovered column.
    list->setMouseTracking(true);
    m_listViewport = list->viewport();
    m_listViewport->setMouseTracking(true);
    list->installEventFilter(this);
    m_listViewport->installEventFilter(this);
    list->hide();

    // Clicks on these buttons and tabs come through eventFilter, which tells them apart by pointer
    // identity.
    for (QWidget *button : {m_controls.pctClearSearch, m_controls.pctDropdown})
        button->installEventFilter(this);
    for (QWidget *tab : m_controls.pctSort)
        tab->installEventFilter(this);
    m_controls.pctClearSearch->setVisible(!box->text().isEmpty());
    m_controls.pctDropdown->setVisible(box->text().isEmpty());
}

// Restarting both timers on every change keeps the search and the save from running mid-typing.
// The status line says the search is underway until the sort runs.
void SearchBox::txtSearch_Change()
{
    const bool hasText = m_controls.txtSearch->textLength() > 0;
    m_controls.pctClearSearch->setVisible(hasText);
    m_controls.pctDropdown->setVisible(!hasText);
    mdlMain::RestartSearchMatches();
    tmrSearch.start(SearchDelay);
    tmrSearchList.start(SaveDelay);
    mdlMain::ShowStatus(mdlLocalize::Translate(Msg::Searching), false, false);
}

// Down hands the focus to the records and Ctrl+Down toggles the drop list. Enter searches at once
// when the text changed, otherwise it steps to the next match. These keys work without a host;
// Space at the start and Ctrl+key need one.
bool SearchBox::txtSearch_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (key == Qt::Key_Down) {
        if (ctrl)
            ToggleSearchDropDown();
        else
            RecordsView::instance().focusControl();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_controls.lstSearch->hide();
        // Enter on text that was already searched walks through its matches instead of sorting
        // again.
        if (m_controls.txtSearch->text() != RecordsView::instance().LastSearchText)
            tmrSearch_Timer();
        else
            mdlMain::StepToNextSearchMatch();
        return true;
    }
    // Without a host, Space and Ctrl+key fall through to the box's own handling.
    if (m_host == nullptr)
        return false;
    if (key == Qt::Key_Space && !ctrl && m_controls.txtSearch->selStart() == 0) {
        m_host->EditAtPosition();
        return true;
    }
    // Pressing Ctrl alone reports Key_Control, which is not passed to the host as a template key.
    if (ctrl && key != Qt::Key_Control)
        return m_host->InsertKeyCode(key);
    return false;
}

void SearchBox::txtSearch_GotFocus()
{
    m_controls.lstSearch->hide();
}

// Also called directly (Enter, clear, pick), so the timer is stopped first; otherwise a pending
// tick would sort a second time.
void SearchBox::tmrSearch_Timer()
{
    tmrSearch.stop();
    mdlMain::SortShownList();
}

// The repeating timer keeps retrying while the drop list is open and stops only once a save has
// been tried with the list closed, so the list is never refilled under the user.
void SearchBox::tmrSearchList_Timer()
{
    if (m_controls.lstSearch->isVisible())
        return;
    tmrSearchList.stop();
    const RecordsView &view = RecordsView::instance();
    // The list is refilled only when SaveSearch returns true.
    if (mdlMain::SaveSearch(view.LastSearchText, view.LastResultCount))
        FillSearchList();
}

// Only Return and Enter are taken here; eventFilter passes any other key on to lstSearch_KeyPress.
bool SearchBox::lstSearch_KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    PickSearchFromList();
    return true;
}

// Example: with the caret at 3, typing "a" inserts it and leaves the caret at 4, and Backspace
// selects character 2 and deletes it. A selection is replaced by the typed text, because p is the
// selection's start.
void TypeIntoSearchBox(RichText &box, const QString &typed, bool backspace)
{
    box.setFocus();
    const int p = box.selStart();
    if (backspace) {
        // At the start there is nothing before the caret to delete.
        if (p > 0) {
            box.setSelection(p - 1, 1);
            box.setSelText(QString());
        }
    } else {
        box.setSelText(typed);
        box.setSelLength(0);
        box.setSelStart(p + static_cast<int>(typed.size()));
    }
}

// Ctrl and Alt combinations stay with the list, and so do keys whose text is empty or starts with
// a code of 32 or less (space and control characters). Backspace is the one such key that is
// forwarded.
bool SearchBox::lstSearch_KeyPress(const QString &typed, int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool backspace = key == Qt::Key_Backspace;
    if (!backspace && (typed.isEmpty() || typed.at(0).unicode() <= 32))
        return false;
    TypeIntoSearchBox(*m_controls.txtSearch, typed, backspace);
    return true;
}

// Greys all columns but the hovered one and widens it; the boundaries are the current widths, so
// they move as columns grow.
void SearchBox::lstSearch_MouseMove(int x)
{
    QTableView *list = m_controls.lstSearch;
    const int room = listRoom();
    auto columns = SearchListColumns(x, room, list->columnWidth(0), list->columnWidth(1));
    if (!columns)
        return;
    // The last column ends at the list's edge, whatever the rounding of the others.
    columns->widths[2] = room - columns->widths[0] - columns->widths[1];
    // The active column is drawn in the palette's window text colour, the others in the light
    // grey.
    const QColor active = QApplication::palette().color(QPalette::WindowText);
    const QColor grey = mdlMain::ColorGreyLight(QApplication::palette());
    for (int c = 0; c < 3; ++c) {
        list->setColumnWidth(c, columns->widths[c]);
        m_listModel->setColumnForeground(c, c == columns->active ? active : grey);
    }
}

// Sorts straight away instead of waiting SearchDelay after the change the empty text causes.
void SearchBox::pctClearSearch_Click()
{
    m_controls.txtSearch->setText(QString());
    tmrSearch_Timer();
}

// The tab's index is its position in Controls::pctSort.
void SearchBox::pctSort_Click(int index)
{
    mdlMain::ShowListSortedBy(index, true);
    // A tab that lists records empties the search box without a calculation: the search image
    // comes back.
    if (RecordsView::instance().sort.SortMode != mdlMain::ListMode::Calculator)
        setCalculatorShown(false);
}

void SearchBox::pctSearchClick()
{
    mdlMain::NextSkin();
}

// Both icons are optional in Controls, and a null one is skipped.
void SearchBox::setCalculatorShown(bool calculator)
{
    if (m_controls.imgCalc)
        m_controls.imgCalc->setVisible(calculator);
    if (m_controls.imgSearch)
        m_controls.imgSearch->setVisible(!calculator);
}

void SearchBox::setHost(SearchBoxHost *host)
{
    m_host = host;
}

// The row's icon follows whether the box's text was taken as a calculation.
bool SearchBox::ShowCalculation()
{
    const bool calculation = mdlMain::ShowSearchCalculation(m_controls.txtSearch->text());
    setCalculatorShown(calculation);
    return calculation;
}

void SearchBox::ShowCalcHistory(const QString &expr, const QString &result)
{
    mdlMain::ShowChosenCalculation(expr, result);
    setCalculatorShown(true);
}

// While index lists are pending and the list is closed, the fill is deferred and the list marked
// stale; an open list is filled at once even while pending.
void SearchBox::FillSearchList()
{
    m_listStale = Database::StateView().indexes.ListsPending() && !m_controls.lstSearch->isVisible();
    if (!m_listStale)
        fillSearchListNow();
}

// The height comes from the row count, and the widths are then shared again, because more rows can
// bring up a scroll bar that takes width.
void SearchBox::fillSearchListNow()
{
    m_listStale = false;
    const RecordIndexes &indexes = Database::IndexLists();
    // The saved searches stand out from the tags and sites.
    m_listModel->setLists(TextList(mdlMain::SearchesView().SearchHistory.items()), TextList(indexes.TagNames2.items()),
                          indexes.SiteNames.items(), mdlMain::StateView().ColorTeal);
    QTableView *list = m_controls.lstSearch;
    list->resize(list->width(),
                 mdlMain::SearchListHeight(list->verticalHeader()->defaultSectionSize(), m_listModel->rowCount()));
    shareListWidth();
}

// Reloads the saved searches, then refills the drop list, or marks it stale while the index lists
// are pending.
void SearchBox::LoadSearches()
{
    mdlMain::LoadSearches();
    FillSearchList();
}

// A stale list is filled before it opens. Opening raises the list over its siblings and focuses
// it; closing returns the focus to the box.
void SearchBox::ToggleSearchDropDown()
{
    QTableView *list = m_controls.lstSearch;
    if (m_listStale && !list->isVisible())
        fillSearchListNow();
    shareListWidth();
    list->setVisible(!list->isVisible());
    if (list->isVisible()) {
        list->raise();
        list->setFocus();
    } else {
        m_controls.txtSearch->setFocus();
    }
}

// Example: width 300 with a 1 px frame leaves 298; 12 rows of 20 px (240) exceed height 200 less
// 2, so the scroll bar extent (say 16) is taken off, leaving 282.
int SearchBox::listRoom() const
{
    // The viewport's own width follows only once the list is laid out: the room is taken from
    // the list's size, less its frame and the scroll bar its rows need.
    const QTableView *list = m_controls.lstSearch;
    const int frame = 2 * list->frameWidth();
    int room = list->width() - frame;
    // The product is computed in qint64, so a very long list cannot overflow int.
    const qint64 rowsHeight = qint64(list->verticalHeader()->defaultSectionSize()) * m_listModel->rowCount();
    if (rowsHeight > list->height() - frame)
        room -= list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // A list narrower than its frame and scroll bar gets zero room, never a negative width.
    return std::max(room, 0);
}

void SearchBox::shareListWidth()
{
    QTableView *list = m_controls.lstSearch;
    const int room = listRoom();
    // Dividing by 3.1 gives the last column a little more than a third: room 310 gives 100, 100
    // and 110.
    const int third = static_cast<int>(room / 3.1);
    list->setColumnWidth(0, third);
    list->setColumnWidth(1, third);
    list->setColumnWidth(2, room - 2 * third);
}

// Takes the current cell's text from whichever column it is in. An invalid current index gives an
// empty string, which clears the search.
void SearchBox::PickSearchFromList()
{
    QTableView *list = m_controls.lstSearch;
    const QString text = list->currentIndex().data().toString();
    RichText *box = m_controls.txtSearch;
    box->setText(text);
    box->setSelStart(box->textLength());
    list->hide();
    tmrSearch_Timer();
}

// Keys and focus of the box, resizes, keys and pointer moves of the list, and left clicks on the
// buttons and tabs each go to their handler. Only keys the handlers take and the button and tab
// clicks are consumed.
bool SearchBox::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_controls.txtSearch) {
        if (type == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            return txtSearch_KeyDown(key->key(), key->modifiers());
        }
        if (type == QEvent::FocusIn)
            txtSearch_GotFocus();
        return false;
    }
    QTableView *list = m_controls.lstSearch;
    // Every resize of the list shares its width among the columns again.
    if (watched == list && type == QEvent::Resize) {
        shareListWidth();
        return false;
    }
    if (watched == list && type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter picks a search; printable keys and Backspace carry on in the search box; arrows
        // and the rest stay with the list's own navigation.
        return lstSearch_KeyDown(key->key()) || lstSearch_KeyPress(key->text(), key->key(), key->modifiers());
    }
    if (watched == m_listViewport) {
        if (type == QEvent::MouseMove)
            lstSearch_MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint().x());
        else if (type == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, &SearchBox::PickSearchFromList);
        return false;
    }
    // What remains are the buttons and tabs: only a left-button release acts on them, and that
    // release is consumed.
    if (type != QEvent::MouseButtonRelease)
        return false;
    if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    if (watched == m_controls.pctClearSearch) {
        pctClearSearch_Click();
        return true;
    }
    if (watched == m_controls.pctDropdown) {
        ToggleSearchDropDown();
        return true;
    }
    for (int i = 0; i < static_cast<int>(m_controls.pctSort.size()); ++i) {
        if (watched == m_controls.pctSort[i]) {
            pctSort_Click(i);
            return true;
        }
    }
    return false;
}
