#pragma once

#include "database/RecordIndexes.h"
#include "database/RecordText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LinkTable;

// What the record editor's aids read from the caret line: parameter names and values being
// typed, tags lines, the pick list's candidates, and the link spans of calculator entries. All of
// them work on the editor's text (CR LF line breaks) and its caret offset, and look only at the
// caret line when the caret stands at its end.
namespace EditorAids {

// The caret line up to the caret is a parameter name being typed (no blank, no colon); Name
// receives it. An empty name counts when allowEmpty.
[[nodiscard]] bool CheckParam(const QString &text, int caret, bool allowEmpty, QString &Name);
// The caret line holds a colon and the caret stands at its end (trailing blanks allowed):
// ParamName receives the text before the first colon, Value the text after it with its leading
// blank. An empty value counts when allowEmpty.
[[nodiscard]] bool CheckParamVal(const QString &text, int caret, bool allowEmpty, QString &Value, QString &ParamName);
// The caret lies on a line holding Name followed by a colon (without regard to case); Value
// receives the rest of that line, or is left alone when the colon ends the text.
[[nodiscard]] bool CheckTag(const QString &text, int caret, const QString &Name, QString &Value);

// What the pick list is to show: the candidates sorted without regard to case, the filter and
// the mode (1 value completion, 2 name completion).
struct DropDownRequest {
    QStringList candidates;
    QString filter;
    int tip = 0;
    friend bool operator==(const DropDownRequest &, const DropDownRequest &) = default;
};
// The pick list for the caret: values of the parameter being typed, else parameter names (an
// empty line offers them only when force); none when the list is to close.
[[nodiscard]] std::optional<DropDownRequest> DropDownCandidates(const QString &text, int caret, bool force,
                                                                const QStringList &paramNames,
                                                                const ParamValueList &paramValues);

// Whether the parameter icon is to show: on an empty line when names are known, or on a
// "Name: " line with a blank value whose name is known (nameKnown).
template <typename NameKnown>
[[nodiscard]] bool ParamIconWanted(const QString &text, int caret, bool haveNames, NameKnown nameKnown)
{
    QString name;
    if (CheckParam(text, caret, true, name))
        return name.isEmpty() && haveNames;
    QString value;
    return CheckParamVal(text, caret, true, value, name) && !name.isEmpty() && value.trimmed().isEmpty() &&
           nameKnown(name);
}

// Where a clicked tag goes in a record: the text to insert and the offset to insert it at.
struct TagInsertion {
    int point = 0;
    QString text;
    friend bool operator==(const TagInsertion &, const TagInsertion &) = default;
};
// Offset of the start of the record's "Tags:" line (any case), -1 when it has none.
[[nodiscard]] qsizetype FindTagsLine(const QString &text);

// Appends tag to the record's "Tags:" line (", " and the tag), or adds a last line "Tags: " and
// the tag; none when an entry of the line equals the tag without regard to case.
[[nodiscard]] std::optional<TagInsertion> InsertTag(const QString &text, const QString &tag);

// Adds the link spans of one calculator-history entry (expression, CR LF, "=", CR LF, result)
// whose first character stands at view offset start + 1: the expression and the value, whose
// target has its digit-group blanks removed.
void FormatCalc(LinkTable &links, const QString &Entry, int Start);

} // namespace EditorAids
