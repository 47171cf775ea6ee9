/*
 * Implements the line grammar of record bodies: trimming blanks, reading "name: value" lines,
 * spotting hidden values and finding the paragraph around a position. ParseParamLine is the core
 * that GetRecordTags and RangeTouchesHiddenValue run line by line over CR LF separated text.
 * GetLineAround works on the body after NormalizeParamLines, so its positions count the normalised
 * text. The view overloads return slices of their input, valid only while that text lives.
 */
#include "database/RecordText.h"

#include "database/RecordList.h"
#include "foundation/VbConv.h"

#include <QLatin1StringView>

#include <algorithm>
#include <utility>

namespace {

constexpr QChar Blank(u' ');
constexpr QLatin1StringView LineBreak("\r\n");
constexpr QLatin1StringView ParagraphBreak("\r\n\r\n");
constexpr QLatin1StringView ParamColon(": ");

} // namespace

namespace RecordText {

QStringView TrimmedBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == Blank)
        ++start;
    while (end > start && text.at(end - 1) == Blank)
        --end;
    return text.sliced(start, end - start);
}

QString TrimBlanks(QStringView text)
{
    return TrimmedBlanks(text).toString();
}

bool ParseParamLine(QStringView Line, QStringView &Name, QStringView &Value)
{
    // colon: 0-based position of the colon; the line's text before it must be 2 or more long.
    qsizetype colon = Line.indexOf(ParamColon);
    // A line such as "Name:" has no ": ", so the colon is its last character, at 4.
    if (colon < 0 && Line.endsWith(QLatin1Char(':')))
        colon = Line.size() - 1;
    Name = {};
    Value = {};
    // At least two characters before the colon: in "a: b" the colon is at 1, so Name and Value
    // stay empty.
    if (colon >= 2) {
        Name = TrimmedBlanks(Line.left(colon));
        // The value starts after the colon and is trimmed: "User name:  x y " gives Name "User
        // name" and Value "x y". A line ending in ":" leaves an empty value.
        if (Name.count(Blank) <= 1 && !VbConv::IsNumeric(Name))
            Value = TrimmedBlanks(Line.sliced(colon + 1));
    }
    return !Name.isEmpty() && !Value.isEmpty();
}

bool ParseParamLine(QStringView Line, QString &Name, QString &Value)
{
    QStringView name;
    QStringView value;
    const bool parsed = ParseParamLine(Line, name, value);
    // Written even when parsing fails, so Name can hold a name while false is returned.
    Name = name.toString();
    Value = value.toString();
    return parsed;
}

bool IsHiddenParam(QStringView Name)
{
    return Name.contains(u'*') || Name.contains(QLatin1StringView("password"), Qt::CaseInsensitive);
}

QString NormalizeParamLines(QStringView Text)
{
    QString result;
    result.reserve(Text.size());
    bool first = true;
    // tokenize keeps empty parts here, so the empty lines that separate paragraphs survive.
    for (const QStringView line : Text.tokenize(LineBreak)) {
        if (!first)
            result += LineBreak;
        first = false;
        const QString trimmed = TrimBlanks(line);
        result += trimmed;
        if (trimmed.endsWith(QLatin1Char(':')))
            result += Blank;
    }
    return result;
}

QString GetLineAround(const RecordList &records, RecordIndex Index, int Pos)
{
    const QString body = NormalizeParamLines(records.GetRecordText(Index));
    if (body.isEmpty())
        return {};
    // Example: body "ab", CR LF CR LF, "cd" (8 long) with Pos 7, the "c": the last break at or
    // before 3 is at 2, so start is 6; no break follows, so end is 8 and the result is "cd".
    const qsizetype pos = std::clamp<qsizetype>(Pos, 1, body.size() + 1);
    // 0-based: the paragraph starts after the last break lying wholly within the first pos
    // characters and ends at the first break that starts at or after pos.
    const qsizetype lastBreak =
        pos >= ParagraphBreak.size() ? body.lastIndexOf(ParagraphBreak, pos - ParagraphBreak.size())
                                     : -1;
    const qsizetype start = lastBreak < 0 ? 0 : lastBreak + ParagraphBreak.size();
    qsizetype end = body.indexOf(ParagraphBreak, pos - 1);
    if (end < 0)
        end = body.size();
    return body.mid(start, end - start);
}

QList<ParamPair> GetRecordTags(QStringView Text)
{
    QList<ParamPair> pairs;
    for (const QStringView line : Text.tokenize(LineBreak)) {
        ParamPair pair;
        // The name is compared without regard to case, so "TAGS:" lines are left out too.
        if (ParseParamLine(line, pair.Name, pair.Value)
            && pair.Name.compare(QLatin1StringView("tags"), Qt::CaseInsensitive) != 0)
            pairs.append(std::move(pair));
    }
    return pairs;
}

bool RangeTouchesHiddenValue(QStringView Text, qsizetype Start, qsizetype Length)
{
    const qsizetype first = std::clamp<qsizetype>(Start, 0, Text.size());
    // A negative length counts as 0, and a range reaching past the text is cut at its end.
    const qsizetype end = std::clamp<qsizetype>(Start + std::max<qsizetype>(Length, 0), first, Text.size());
    if (first == end)
        return false;
    // Only the lines the range reaches: from the start of the first one on.
    const qsizetype lineBefore = first == 0 ? -1 : Text.lastIndexOf(LineBreak, first - 1);
    qsizetype lineStart = lineBefore < 0 ? 0 : lineBefore + LineBreak.size();
    while (lineStart < end) {
        qsizetype lineEnd = Text.indexOf(LineBreak, lineStart);
        if (lineEnd < 0)
            lineEnd = Text.size();
        const QStringView line = Text.sliced(lineStart, lineEnd - lineStart);
        QStringView name;
        QStringView value;
        if (ParseParamLine(line, name, value) && IsHiddenParam(name)) {
            // The value is a view into the line, so its offset is found from the two data
            // pointers.
            const qsizetype valueStart = lineStart + (value.data() - line.data());
            // Half-open ranges overlap when each starts before the other ends.
            if (valueStart < end && first < valueStart + value.size())
                return true;
        }
        // After the last line lineEnd is the text's size, so lineStart passes end and the loop
        // stops.
        lineStart = lineEnd + LineBreak.size();
    }
    return false;
}

} // namespace RecordText
