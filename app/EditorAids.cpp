/*
 * Reads the record editor's caret line to drive its aids. LineBeforeCaret yields the caret line up
 * to the caret only when the caret ends the line, and CheckParam and CheckParamVal build on it.
 * DropDownCandidates tries value completion first, then name completion, to fill the pick list.
 * FindTagsLine and InsertTag place a clicked tag on the Tags: line, and FormatCalc adds the two
 * link spans of a calculator entry.
 */
#include "app/EditorAids.h"

#include "app/LinkTable.h"
#include "foundation/api_sort.h"
#include "foundation/api_text.h"

#include <QSet>

namespace EditorAids {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString LineTrim = QStringLiteral(" \r\n");

// The caret line up to the caret; false when the caret is not at its line's end.
bool LineBeforeCaret(const QString &text, int caret, bool trimAfter, QString &line)
{
    // An out-of-range caret is pulled into the text.
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    QString after = text.mid(caret);
    if (trimAfter)
        after = api::TrimChars(after, QStringLiteral(" "));
    // Only nothing or CR LF may follow the caret (after blanks when trimAfter). For "Name:
    // x\r\nmore", caret 7 passes and caret 5 fails without trimAfter.
    if (!after.isEmpty() && !after.startsWith(CrLf))
        return false;
    const QString before = text.left(caret);
    // With no line feed before the caret, lastIndexOf gives -1 and the whole prefix is the line.
    line = before.mid(before.lastIndexOf(u'\n') + 1);
    return true;
}

} // namespace

bool CheckParam(const QString &text, int caret, bool allowEmpty, QString &Name)
{
    QString line;
    if (!LineBeforeCaret(text, caret, false, line) || line.contains(u' '))
        return false;
    Name = line;
    // "Na" gives Name "Na" and true; an empty line counts only with allowEmpty; "Na:" fails.
    return !Name.contains(u':') && (!Name.isEmpty() || allowEmpty);
}

bool CheckParamVal(const QString &text, int caret, bool allowEmpty, QString &Value, QString &ParamName)
{
    QString line;
    if (!LineBeforeCaret(text, caret, true, line))
        return false;
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return false;
    // "User: bob" gives ParamName "User" and Value " bob", leading blank kept; later colons stay
    // in Value.
    ParamName = line.left(colon);
    Value = line.mid(colon + 1);
    return !Value.isEmpty() || allowEmpty;
}

bool CheckTag(const QString &text, int caret, const QString &Name, QString &Value)
{
    // The caret must leave room for Name before it.
    if (caret <= Name.size() || caret > text.size())
        return false;
    const QString marker = Name + u':';
    const qsizetype p = text.left(caret).lastIndexOf(marker, -1, Qt::CaseInsensitive);
    if (p < 0)
        return false;
    const QString before = text.left(caret);
    // A line break at or after the marker means the caret lies on a later line.
    if (std::max(before.lastIndexOf(u'\r'), before.lastIndexOf(u'\n')) >= p)
        return false;
    const qsizetype s = p + marker.size();
    // A colon that ends the text counts, and Value keeps whatever it held.
    if (s >= text.size())
        return true;
    qsizetype e = s;
    // Value runs to the line's end, past the caret if text follows it.
    while (e < text.size() && text[e] != u'\r' && text[e] != u'\n')
        ++e;
    Value = text.mid(s, e - s);
    return true;
}

std::optional<DropDownRequest> DropDownCandidates(const QString &text, int caret, bool force,
                                                  const QStringList &paramNames, const ParamValueList &paramValues)
{
    DropDownRequest request;
    QString value;
    QString paramName;
    if (CheckParamVal(text, caret, true, value, paramName)) {
        request.tip = 1;
        // Values equal without regard to case are kept once, in their first spelling.
        QSet<QString> seen;
        for (const QString &candidate : paramValues.valuesOf(paramName)) {
            const QString key = candidate.toLower();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            request.candidates.append(candidate);
        }
        if (!value.isEmpty())
            request.filter = value.mid(value.lastIndexOf(u',') + 1).trimmed();
    } else if (CheckParam(text, caret, force, value)) {
        request.tip = 2;
        request.candidates = paramNames;
        request.filter = value;
    } else {
        return std::nullopt;
    }
    // No candidates closes the list just as no match does.
    if (request.candidates.isEmpty())
        return std::nullopt;
    api::SortText(request.candidates);
    return request;
}

qsizetype FindTagsLine(const QString &text)
{
    const QString marker = QStringLiteral("Tags:");
    // A "Tags:" at a line start after CR LF wins (+2 skips the CR LF); otherwise the first
    // occurrence anywhere, such as at the text start.
    const qsizetype p = text.indexOf(CrLf + marker, 0, Qt::CaseInsensitive);
    return p >= 0 ? p + 2 : text.indexOf(marker, 0, Qt::CaseInsensitive);
}

std::optional<TagInsertion> InsertTag(const QString &text, const QString &tag)
{
    const QString marker = QStringLiteral("Tags:");
    const qsizetype p = FindTagsLine(text);
    if (p < 0) {
        // With no Tags line the new one goes at the end, after a CR LF unless the text is blank.
        const QString lead = api::TrimChars(text, LineTrim).isEmpty() ? QString() : CrLf;
        return TagInsertion{static_cast<int>(text.size()), lead + marker + u' ' + tag};
    }
    const qsizetype valueStart = p + marker.size();
    qsizetype end = text.indexOf(CrLf, valueStart);
    if (end < 0)
        end = text.size();
    const QString value = api::TrimChars(QStringView(text).mid(valueStart, end - valueStart), LineTrim);
    // An empty Tags value gets the bare tag at the line's end.
    if (value.isEmpty())
        return TagInsertion{static_cast<int>(end), tag};
    for (const QString &entry : value.split(u',')) {
        if (entry.trimmed().compare(tag, Qt::CaseInsensitive) == 0)
            return std::nullopt;
    }
    // "Tags: a, b" gets ", c" at the line's end; "Tags: a," gets just "c".
    return TagInsertion{static_cast<int>(end), value.endsWith(u',') ? tag : QStringLiteral(", ") + tag};
}

void FormatCalc(LinkTable &links, const QString &Entry, int Start)
{
    // An entry without "=" adds no links.
    const qsizetype p = Entry.indexOf(u'=');
    if (p < 0)
        return;
    // Offset of the first character of a part once its ends are trimmed.
    const auto firstKept = [&Entry](qsizetype from, qsizetype to) {
        while (from < to && LineTrim.contains(Entry[from]))
            ++from;
        return from;
    };
    const QString expression = api::TrimChars(QStringView(Entry).left(p), LineTrim);
    // For "1+2\r\n=\r\n3" with Start 10, the expression span is offset 10, length 3, and the value
    // span offset 18, length 1.
    links.AddLink(Start + static_cast<int>(firstKept(0, p)), static_cast<int>(expression.size()), LinkKind::Calc,
                  expression, QStringLiteral("expression"));
    const QString result = api::TrimChars(QStringView(Entry).mid(p + 1), LineTrim);
    QString target = result;
    // "1 000" becomes the target "1000"; the span keeps the blank.
    target.remove(u' ');
    links.AddLink(Start + static_cast<int>(firstKept(p + 1, Entry.size())), static_cast<int>(result.size()),
                  LinkKind::Calc, target, QStringLiteral("value"));
}

} // namespace EditorAids
