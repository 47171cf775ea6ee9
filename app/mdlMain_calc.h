#pragma once

#include <QList>
#include <QString>

#include <optional>

class RecordsView;
class clsMath;

namespace mdlMain {

// A calculation typed into the search box: the trimmed expression and its shown result.
struct Calculation {
    QString expr;
    QString result;
};

// The calculation of a search-box text; none when the text is no expression.
[[nodiscard]] std::optional<Calculation> CalculationOf(const QString &searchText, clsMath &calculator);

// The history entry of a calculation: expression, "=" and result on lines of their own.
[[nodiscard]] QString CalcEntry(const QString &expr, const QString &result);
// Puts the entry of a calculation in front of history unless it is the newest entry already.
void AddCalcEntry(QString &history, const QString &expr, const QString &result);

// An entry of the history and its running position (from 1), for the link spans of its parts.
struct CalcEntryAt {
    QString entry;
    int position = 0;
    friend bool operator==(const CalcEntryAt &, const CalcEntryAt &) = default;
};

// The calculator view of a history. Offsets in displayText, ViewText and the view agree: each
// separator is five characters in all three.
struct CalcViewModel {
    // A line break, then the history with "~~~~~" where a separator line stands.
    QString displayText;
    QList<int> separatorOffsets;
    // What a copy from the view reads: the same text with line break, TAB, line break in place
    // of each separator.
    QString ViewText;
    QList<CalcEntryAt> entries;
    // The newest result, shown large; length 0 when only the history is shown again.
    int resultStart = 0;
    int resultLength = 0;
};

// Point size of the newest result.
inline constexpr int CalcResultPointSize = 15;

[[nodiscard]] CalcViewModel BuildCalcView(const QString &history, const QString &expr,
                                          const QString &result);

// Status message of the calculator view.

// The calculator view (list mode 6) in the records view: adds the calculation (none when expr is
// empty) to the calculator's history and shows the history, newest first, with the newest
// result large. ViewText becomes the calculation, so a copy from the view copies it.
void ShowCalcHistory(RecordsView &view, const QString &expr, const QString &result);

// When the search box's text is a calculation, shows it in the calculator view and returns
// true; false for any other text, which then lists the records.
[[nodiscard]] bool ShowCalculation(RecordsView &view, const QString &searchText);

} // namespace mdlMain
