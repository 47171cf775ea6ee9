#pragma once

#include "database/RecordIndex.h"

#include <QList>
#include <QString>
#include <QStringView>

class RecordList;

// A parameter of a record: the name as written (after trimming) and its value.
struct ParamPair {
    QString Name;
    QString Value;

    friend bool operator==(const ParamPair &, const ParamPair &) = default;
};

// The line grammar of a record body. Lines are separated by CR LF and paragraphs by an empty
// line. A parameter line is a name, ": " and a value; a name ending in "*" marks a hidden value.
// A "Tags:" line lists tags separated by ","; an "Event:" line holds a reminder date.
namespace RecordText {

// The text without blanks (U+0020 only) at either end; other white space stays.
[[nodiscard]] QString TrimBlanks(QStringView text);
// The same as a view into the text.
[[nodiscard]] QStringView TrimmedBlanks(QStringView text);

// Reads one parameter line. The colon is the first ": ", or a final ":", and it must have at
// least two characters before it. The trimmed name must not read as a number and may hold at
// most one blank; then the value is the trimmed rest. True when both name and value are
// non-empty. Name stays set when only the value is refused (a numeric or three-word name, or
// a line that ends in ":").
[[nodiscard]] bool ParseParamLine(QStringView Line, QString &Name, QString &Value);
// The same with name and value as views into the line.
[[nodiscard]] bool ParseParamLine(QStringView Line, QStringView &Name, QStringView &Value);

// True when the value of a parameter with this name is shown masked: the name contains
// "password" in any case, or a "*".
[[nodiscard]] bool IsHiddenParam(QStringView Name);

// Trims every line of blanks and gives a line that ends in ":" one blank after it.
[[nodiscard]] QString NormalizeParamLines(QStringView Text);

// The paragraph of the normalised body of the record that holds the 1-based position Pos;
// empty when the body is empty.
[[nodiscard]] QString GetLineAround(const RecordList &records, RecordIndex Index, int Pos);

// Every parameter of the text, in line order, except tags lines.
[[nodiscard]] QList<ParamPair> GetRecordTags(QStringView Text);
// Whether the range of Length characters at Start (0-based, CR LF counted as two) covers any
// character of the value of a hidden field (IsHiddenParam) in Text, whole or in part.
[[nodiscard]] bool RangeTouchesHiddenValue(QStringView Text, qsizetype Start, qsizetype Length);

} // namespace RecordText
