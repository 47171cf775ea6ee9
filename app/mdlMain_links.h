#pragma once

#include "app/LinkTable.h"

#include <QList>
#include <QSet>
#include <QString>

namespace mdlMain {

// A stretch of the stored text that the view shows with another length: an address cut to its
// first 55 characters, or an action marker reduced to its argument. Positions are 0-based in the
// shown text, in text order.
struct TextEdit {
    int at = 0;
    int shownLength = 0;
    int storedLength = 0;
    // Where the shown characters start inside the stored stretch.
    int storedStart = 0;
    friend bool operator==(const TextEdit &, const TextEdit &) = default;
};

// The offset in the stored text of an offset in the shown text of the same record.
[[nodiscard]] int StoredOffset(const QList<TextEdit> &edits, int shownOffset);

// Known domain endings, lower case.
using DomainEndings = QSet<QString>;

// The endings of a "."-separated list ("com.net.org."), lower-cased; empty pieces dropped.
[[nodiscard]] DomainEndings DomainEndingsFrom(const QString &list);

// A parameter whose name holds "password" (any case) or "*" has its value masked in the view.
[[nodiscard]] bool IsMaskedName(QStringView name);

// Finds the links of one record's stored text and adds them to the table; returns the text as
// the view shows it. base is the record's first offset in the view. plainText receives the text
// without masking: long web addresses shortened and action markers reduced to their argument as
// in the display text, so that both have the same length and the same offsets. isFileInfo (the
// database information page) turns masking off.
//
// Passes, each over the text as the earlier ones left it: web and e-mail addresses, parameter
// values (masked when the name holds "password" or "*"), drive paths and absolute paths ("/..."
// and "~/..." at the start of a word), action markers "[Action:NN argument]", tags of a "tags:"
// list.
// edits, when given, receives the stretches shown with another length.
[[nodiscard]] QString DetectLinks(const QString &recordText, int base, QString &plainText,
                                  bool isFileInfo, const DomainEndings &endings, LinkTable &links,
                                  QList<TextEdit> *edits = nullptr);

} // namespace mdlMain
