#pragma once

#include "app/LinkTable.h"

#include <QSet>
#include <QString>

namespace mdlMain {

// Known domain endings, lower case.
using DomainEndings = QSet<QString>;

// The endings of a "."-separated list ("com.net.org."), lower-cased; empty pieces dropped.
[[nodiscard]] DomainEndings DomainEndingsFrom(const QString &list);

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
[[nodiscard]] QString DetectLinks(const QString &recordText, int base, QString &plainText,
                                  bool isFileInfo, const DomainEndings &endings, LinkTable &links);

} // namespace mdlMain
