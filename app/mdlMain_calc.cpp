#include "app/mdlMain_calc.h"

#include "tools/clsMath.h"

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
    if (!history.startsWith(entry + CalcSeparatorMark))
        history.prepend(entry + CalcSeparatorMark);
}

CalcViewModel BuildCalcView(const QString &history, const QString &expr, const QString &result)
{
    CalcViewModel view;
    int position = 1;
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
        view.resultStart = static_cast<int>(expr.size() + 7);
        view.resultLength = static_cast<int>(result.size());
    }
    return view;
}

} // namespace mdlMain
