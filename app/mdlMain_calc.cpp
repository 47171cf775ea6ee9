/*
 * Turns a search text that parses as an arithmetic expression into a calculator history in the
 * records view. CalculationOf evaluates the text, AddCalcEntry puts it at the front of the history
 * kept in Searches(), and BuildCalcView derives the display text, separator offsets and entry
 * positions from that history. ShowCalcHistory fills a ViewModel from them and enlarges the newest
 * result. Entries stand newest first, each followed by a five-tilde mark.
 */
#include "app/mdlMain_calc.h"

#include "app/EditorAids.h"
#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_searches.h"
#include "app/mdlMain_sort.h"
#include "database/DatabaseState.h"
#include "database/internal/DatabaseStateAccess.h"
#include "foundation/RichText.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsMath.h"

#include <algorithm>

namespace mdlMain {

namespace {

const QString CalcSeparatorMark = QString(5, u'~');
const QString CalcViewTextSeparator = QStringLiteral("\r\n\t\r\n");
const QString LineBreak = QStringLiteral("\r\n");

} // namespace

std::optional<Calculation> CalculationOf(const QString &searchText, clsMath &calculator)
{
    const QString expr = searchText.trimmed();
    const QString value = calculator.ParseExpression(expr);
    // An empty parse result means the text is no expression, so no calculation is returned.
    if (value.isEmpty())
        return std::nullopt;
    return Calculation{expr, calculator.Format(value)};
}

QString CalcEntry(const QString &expr, const QString &result)
{
    return expr + LineBreak + QLatin1Char('=') + LineBreak + result;
}

void AddCalcEntry(QString &history, const QString &expr, const QString &result)
{
    const QString entry = CalcEntry(expr, result);
    // Only the newest entry is compared: repeating the last calculation adds nothing, while an
    // older one is added again at the top.
    if (!history.startsWith(entry + CalcSeparatorMark))
        history.prepend(entry + CalcSeparatorMark);
}

CalcViewModel BuildCalcView(const QString &history, const QString &expr, const QString &result)
{
    CalcViewModel view;
    int position = 1;
    // Each entry's position counts from 1 and advances past the entry and its mark; a first entry
    // "1+1", CRLF, "=", CRLF, "2" of 10 characters puts the next at 1 + 10 + 5 = 16.
    for (const QString &entry : history.split(CalcSeparatorMark)) {
        if (!entry.isEmpty())
            view.entries.append({entry, position});
        position += static_cast<int>(entry.size() + CalcSeparatorMark.size());
    }
    view.displayText = LineBreak + history;
    for (qsizetype at = view.displayText.indexOf(CalcSeparatorMark); at >= 0;
         at = view.displayText.indexOf(CalcSeparatorMark, at + CalcSeparatorMark.size()))
        view.separatorOffsets.append(static_cast<int>(at));
    view.ViewText = view.displayText;
    view.ViewText.replace(CalcSeparatorMark, CalcViewTextSeparator);
    if (!expr.isEmpty()) {
        // The newest entry leads displayText after CRLF (2), then the expression, CRLF (2), "="
        // (1) and CRLF (2), so for "2+3" the result starts at 3 + 7 = 10.
        view.resultStart = static_cast<int>(expr.size() + 7);
        view.resultLength = static_cast<int>(result.size());
    }
    return view;
}

void ShowCalcHistory(RecordsView &view, const QString &expr, const QString &result)
{
    view.ShowSortedList(ListMode::Calculator, true, false, false);

    QString &history = Searches().CalcHistory;
    if (!expr.isEmpty())
        AddCalcEntry(history, expr, result);
    const CalcViewModel calc = BuildCalcView(history, expr, result);

    ViewModel model;
    model.displayText = calc.displayText;
    model.separatorOffsets = calc.separatorOffsets;
    model.ViewText = calc.ViewText;
    // Expression and value of every entry are links, so that either can be copied.
    for (const CalcEntryAt &entry : calc.entries)
        EditorAids::FormatCalc(model.links, entry.entry, entry.position);
    // No record is in the view: every record's range is "not listed".
    const qsizetype recordCount = std::max<qsizetype>(Database::State().list.Records.size(), 1);
    model.RecStart.fill(-1, recordCount);
    model.RecEnd.fill(-1, recordCount);
    model.statusMessage = Msg::CalculatorHistory;
    view.ShowModel(model);

    if (RichText *control = view.control(); control && calc.resultLength > 0) {
        // The newest result is selected only to set its font size; the caret then goes back to the
        // start, with SettingSelection up for that span.
        view.SettingSelection = true;
        control->setSelection(calc.resultStart, calc.resultLength);
        control->setSelFontSize(CalcResultPointSize);
        control->setSelStart(0);
        view.SettingSelection = false;
    }
    // Kept and held: the notice stays until the user's next action, and messages of the next
    // second are dropped.
    ShowStatus(mdlLocalize::Translate(Msg::CalculatorHistory), true, true);
}

bool ShowCalculation(RecordsView &view, const QString &searchText)
{
    const std::optional<Calculation> calc = CalculationOf(searchText, Calculator());
    // False tells the caller that nothing was shown.
    if (!calc)
        return false;
    ShowCalcHistory(view, calc->expr, calc->result);
    return true;
}

} // namespace mdlMain
