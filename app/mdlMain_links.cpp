/*
 * Finds the links in one record's text (web and mail addresses, "name: value" pairs, drive and
 * slash paths, "[Action:..]" markers and comma-separated tag lists), adds each as a span to a
 * LinkTable and returns the text to show. DetectLinks runs five passes in a fixed order over a
 * working copy. Address shortening and action markers change the text's length; each such change
 * is kept as a TextEdit so that StoredOffset can map a shown offset back to the stored text. The
 * action pass moves the spans and edits that the earlier passes found in the same record, so that
 * they keep pointing at their characters. Tags are found afterwards in the replaced text.
 */
#include "app/mdlMain_links.h"

#include "foundation/VbConv.h"
#include "foundation/VbLike.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace mdlMain {

namespace {

// Longest address shown in full; longer ones are cut and end in "...".
constexpr int MaxShownAddress = 55;

// Strips only ' ' characters, not tabs or line breaks. The result is a view into text and is valid
// only while text is.
QStringView trimBlanks(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}

// True only for a CR directly followed by LF; in this file a lone CR or LF never ends a line.
bool isCrLfAt(const QString &text, qsizetype i)
{
    return i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n';
}

// Index of the first occurrence of the pair first, second in text at or after from; -1 when
// there is none. Searching for the first character runs much faster than a search for the pair.
qsizetype indexOfPair(QStringView text, char16_t first, char16_t second, qsizetype from)
{
    for (qsizetype i = text.indexOf(QChar(first), from); i >= 0; i = text.indexOf(QChar(first), i + 1)) {
        if (i + 1 < text.size() && text[i + 1] == QChar(second))
            return i;
    }
    return -1;
}

// Index of the next CR LF at or after from, or the text's length.
qsizetype lineEnd(const QString &text, qsizetype from)
{
    const qsizetype i = indexOfPair(text, u'\r', u'\n', from);
    return i < 0 ? text.size() : i;
}

// Passing a span found in the working text to the table: first character at index `first`.
void addSpan(LinkTable &links, int base, qsizetype first, qsizetype length, LinkKind kind,
             const QString &target, const QString &kindName)
{
    // Link positions are stored as base + index - 1, so with base 1 a span at index 0 starts at 0.
    // findActions reads them back with the inverse of this.
    links.AddLink(base + static_cast<int>(first) - 1, static_cast<int>(length), kind, target, kindName);
}

bool acceptedEnding(const QString &text, qsizetype endingStart, QStringView ending,
                    const DomainEndings &endings)
{
    const bool digits = std::all_of(ending.begin(), ending.end(),
                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        // An ASCII ending is lowered in place and looked up without a copy.
        constexpr qsizetype Room = 32;
        if (ending.size() <= Room && std::all_of(ending.begin(), ending.end(), [](QChar c) { return c.unicode() < 128; })) {
            std::array<QChar, Room> lowered;
            std::transform(ending.begin(), ending.end(), lowered.begin(), [](QChar c) { return c.toLower(); });
            return endings.contains(QString::fromRawData(lowered.data(), ending.size()));
        }
        return endings.contains(ending.toString().toLower());
    }
    // A numeric ending is taken as one octet of an address: at most three digits and below 256.
    if (ending.size() > 3 || ending.toInt() >= 256)
        return false;
    // A numeric host only after a scheme: "http://10.0.0.1".
    const QStringView window = QStringView(text).mid(std::max<qsizetype>(0, endingStart - 18));
    return vbLike(window, QStringLiteral("*???://*?.*?.*?.") + ending.toString() + u'*');
}

// Walks the dots from left to right. For each accepted one, the word around it, bounded by blanks
// and line breaks, becomes a link.
void findAddresses(QString &text, QString &plainText, int base, const DomainEndings &endings,
                   LinkTable &links, QList<TextEdit> &edits)
{
    qsizetype pos = 0;
    for (;;) {
        const qsizetype dot = text.indexOf(u'.', pos);
        if (dot < 0)
            return;
        const qsizetype endingStart = dot + 1;
        qsizetype endingEnd = endingStart;
        while (endingEnd < text.size()) {
            const QChar c = text[endingEnd];
            if (c == u' ' || c == u'/' || c == u'?' || c == u':' || isCrLfAt(text, endingEnd))
                break;
            ++endingEnd;
        }
        // A dot that ends a sentence ends the search for addresses.
        if (endingEnd == endingStart)
            return;
        // Moving just past the dot lets a refused ending give way to the next dot in the same
        // word.
        pos = dot + 1;
        // A dot at index 0 has no word before it.
        if (dot == 0
            || !acceptedEnding(text, endingStart,
                               QStringView(text).mid(endingStart, endingEnd - endingStart), endings))
            continue;

        qsizetype wordStart = dot;
        while (wordStart > 0) {
            const QChar c = text[wordStart - 1];
            if (c == u' ' || c == u'\r' || c == u'\n')
                break;
            --wordStart;
        }
        qsizetype wordEnd = dot + 1;
        while (wordEnd < text.size() && text[wordEnd] != u' ' && !isCrLfAt(text, wordEnd))
            ++wordEnd;
        const QString word = text.mid(wordStart, wordEnd - wordStart);
        if (word.size() < 5)
            continue;

        QString target;
        if (vbLike(word, u"ftp.*"))
            target = QStringLiteral("ftp://") + word;
        else if (vbLike(word, u"*://*"))
            target = word;
        else
            target = QStringLiteral("http://") + word;
        // Example: a 70-character word shows as its first 55 characters plus "...", 58 in all, and
        // the span covers those 58.
        const bool shorten = word.size() > MaxShownAddress;
        const QString shown = shorten ? word.left(MaxShownAddress) + QStringLiteral("...") : word;

        // A mail address keeps the bare word as its target, without the added scheme.
        if (vbLike(word, u"*?@*?.?*"))
            addSpan(links, base, wordStart, shown.size(), LinkKind::Email, word, QStringLiteral("email"));
        else
            addSpan(links, base, wordStart, shown.size(), LinkKind::Address, target, QStringLiteral("url"));
        // The edit records 58 shown for 70 stored at wordStart. Both copies are replaced so that
        // later indices agree in text and plainText.
        if (shorten) {
            edits.append({static_cast<int>(wordStart), static_cast<int>(shown.size()),
                          static_cast<int>(word.size()), 0});
            text.replace(wordStart, word.size(), shown);
            plainText.replace(wordStart, word.size(), shown);
        }
        // Going on after the shown word keeps its other dots from being found again.
        pos = wordStart + shown.size();
    }
}

// A number has a decimal digit or is written in hexadecimal or octal ("&H1F"); the full test
// with the user's number format runs only for those.
bool looksNumeric(QStringView name)
{
    const bool candidate = name.contains(u'&')
                           || std::any_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); });
    return candidate && VbConv::IsNumeric(name);
}

// Each CR LF line gives at most one value. Spans found here keep their indices, because masking
// never changes the length.
void findValues(QString &text, int base, bool isFileInfo, LinkTable &links)
{
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        const qsizetype end = lineEnd(text, lineStart);
        const QStringView line = QStringView(text).mid(lineStart, end - lineStart);
        // Only the first ": " of a line marks a name. The value runs to the next ": " or to the
        // line's end.
        const qsizetype colon = indexOfPair(line, u':', u' ', 0);
        if (colon >= 0) {
            const QStringView name = line.left(colon);
            if (name.size() > 1 && name.count(u' ') <= 1 && !looksNumeric(name)) {
                const qsizetype valueStart = colon + 2;
                const qsizetype next = indexOfPair(line, u':', u' ', valueStart);
                const qsizetype valueLength = (next < 0 ? line.size() : next) - valueStart;
                const QString value = line.mid(valueStart, valueLength).toString();
                const QString kindName = name.toString();
                // The value was copied before '*' overwrites it in text only. So "Password: abc"
                // shows as "Password: ***", while plainText and the link's target still hold
                // "abc".
                if (!isFileInfo && IsMaskedName(kindName))
                    std::fill_n(text.begin() + lineStart + valueStart, valueLength, QChar(u'*'));
                const QStringView trimmed = trimBlanks(value);
                addSpan(links, base, lineStart + valueStart, valueLength, LinkKind::Value,
                        trimmed.size() == value.size() ? value : trimmed.toString(), kindName);
            }
        }
        // Skips the CR LF. After the last line, end equals the length, so lineStart passes it and
        // the loop ends. Empty text is one empty line.
        lineStart = end + 2;
    }
}

// A path runs from first to the line's end, blanks included. It is added only when it is longer
// than minLength characters.
void addPath(const QString &text, int base, qsizetype first, qsizetype minLength, LinkTable &links)
{
    const qsizetype end = lineEnd(text, first);
    if (end - first > minLength)
        addSpan(links, base, first, end - first, LinkKind::Address, text.mid(first, end - first),
                QStringLiteral("path"));
}

void findPaths(const QString &text, int base, LinkTable &links)
{
    // Drive paths ("C:\..."), letter by letter from A to Z.
    QList<qsizetype> starts;
    // Every ":\" pair is tried. A letter of either case before it starts a path, whether or not it
    // begins a word.
    for (qsizetype i = indexOfPair(text, u':', u'\\', 0); i >= 0; i = indexOfPair(text, u':', u'\\', i + 2)) {
        const QChar letter = i > 0 ? text[i - 1].toUpper() : QChar();
        if (letter >= u'A' && letter <= u'Z')
            starts.append(i - 1);
    }
    // The stable sort adds drive paths by letter, C before D, and keeps text order within one
    // letter.
    std::stable_sort(starts.begin(), starts.end(),
                     [&text](qsizetype a, qsizetype b) { return text[a].toUpper() < text[b].toUpper(); });
    for (const qsizetype start : starts)
        addPath(text, base, start, 3, links);
    // Absolute paths at the start of a word: "/home/...", "~/...".
    if (!text.contains(u'/'))
        return;
    for (qsizetype i = text.indexOf(u'/'); i >= 0; i = text.indexOf(u'/', i + 1)) {
        qsizetype start = i;
        if (i > 0 && text[i - 1] == u'~')
            start = i - 1;
        const bool wordStart = start == 0 || text[start - 1] == u' ' || text[start - 1] == u'\t'
                               || text[start - 1] == u'\r' || text[start - 1] == u'\n';
        if (!wordStart)
            continue;
        // A lone "/" or "//" is no path; "~/" alone is the home folder.
        if (start == i) {
            // At the text's end the next character counts as a blank, so a final "/" is no path.
            const QChar next = i + 1 < text.size() ? text[i + 1] : QChar(u' ');
            if (next == u' ' || next == u'/' || next == u'\r' || next == u'\n' || next == u'\t')
                continue;
        }
        // "~/" alone is taken, since its length 2 is above the minimum of 1.
        addPath(text, base, start, 1, links);
        // The rest of the line belongs to the path, so slashes inside it never start new paths.
        i = lineEnd(text, i);
    }
}

// A boundary of a span before the marker at [at, close] was replaced by its argument, which
// starts argOffset characters into the marker.
qsizetype shiftedBoundary(qsizetype x, qsizetype at, qsizetype close, qsizetype argOffset)
{
    if (x <= at)
        return x;
    if (x > close)
        return x - (argOffset + 1);
    return std::clamp(x - argOffset, at, close - argOffset);
}

void findActions(QString &text, QString &plainText, int base, int firstOfRecord, LinkTable &links,
                 QList<TextEdit> &edits)
{
    static const QString marker = QStringLiteral("[Action:");
    // "[Action:05 Go]" has its argument "Go" at offset 11.
    constexpr qsizetype ArgOffset = 11; // "[Action:", two digits, one blank
    qsizetype pos = 0;
    for (;;) {
        qsizetype at = text.indexOf(u'[', pos);
        while (at >= 0 && !QStringView(text).mid(at).startsWith(marker))
            at = text.indexOf(u'[', at + 1);
        if (at < 0)
            return;
        const qsizetype close = text.indexOf(u']', at + marker.size());
        if (close < 0)
            return;
        // Fewer than three characters between "[Action:" and "]" leave no room for the two digits
        // and the blank, so the marker is left as text.
        if (close - (at + marker.size()) < 3) {
            pos = at + marker.size();
            continue;
        }
        const QString argument = text.mid(at + ArgOffset, close - (at + ArgOffset));
        // The two digits become the target: "05" gives "5".
        const QString number = QString::number(VbConv::Val(QStringView(text).mid(at + marker.size(), 2)), 'g', 15);

        // Spans found earlier in this record keep pointing at the same characters.
        for (int k = firstOfRecord; k < links.LinkCount(); ++k) {
            Link &link = links.at(k);
            const qsizetype first = link.start + 1 - base;
            const qsizetype after = link.end + 1 - base;
            link.start = base + static_cast<int>(shiftedBoundary(first, at, close, ArgOffset)) - 1;
            link.end = base + static_cast<int>(shiftedBoundary(after, at, close, ArgOffset)) - 1;
        }
        for (TextEdit &edit : edits)
            edit.at = static_cast<int>(shiftedBoundary(edit.at, at, close, ArgOffset));
        const qsizetype markerLength = close - at + 1;
        edits.append({static_cast<int>(at), static_cast<int>(argument.size()),
                      static_cast<int>(markerLength), static_cast<int>(ArgOffset)});
        // plainText is replaced only where it still matches text at the marker. Where masking
        // changed text there, plainText keeps the whole marker.
        if (QStringView(plainText).mid(at, markerLength) == QStringView(text).mid(at, markerLength))
            plainText.replace(at, markerLength, argument);
        text.replace(at, markerLength, argument);
        addSpan(links, base, at, argument.size(), LinkKind::Action, number, QString());
        // The argument is not searched again, so a marker inside it stays as text.
        pos = at + argument.size();
    }
}

// Index of the next "tags:" in any case at or after from; -1 when none. Looks at the colons
// only, which is much cheaper than a case-blind search over the whole text.
qsizetype findTagsMarker(const QString &text, qsizetype from)
{
    // Starting at from + 4 keeps colon - 4 at or after from. Nothing checks a word boundary, so
    // "hashtags:" also matches.
    for (qsizetype colon = text.indexOf(u':', from + 4); colon >= 0; colon = text.indexOf(u':', colon + 1)) {
        if (QStringView(text).mid(colon - 4, 4).compare(u"tags", Qt::CaseInsensitive) == 0)
            return colon - 4;
    }
    return -1;
}

// Example: in "Tags: red, blue" the spans cover " red" and " blue", with the targets "red" and
// "blue".
void findTags(const QString &text, int base, LinkTable &links)
{
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = findTagsMarker(text, pos);
        if (at < 0)
            return;
        const qsizetype listStart = at + 5;
        const qsizetype listEnd = lineEnd(text, listStart);
        qsizetype itemStart = listStart;
        // An empty list gives nothing. The <= lets a trailing comma give one more item; it is
        // empty and is dropped.
        while (listEnd > listStart && itemStart <= listEnd) {
            qsizetype itemEnd = text.indexOf(u',', itemStart);
            if (itemEnd < 0 || itemEnd > listEnd)
                itemEnd = listEnd;
            const QStringView item = QStringView(text).mid(itemStart, itemEnd - itemStart);
            const QStringView tag = trimBlanks(item);
            if (!tag.isEmpty())
                addSpan(links, base, itemStart, item.size(), LinkKind::Tag, tag.toString(),
                        QStringLiteral("tags"));
            itemStart = itemEnd + 1;
        }
        pos = listEnd;
    }
}

} // namespace

// Example: ".com. Net .org" gives {"com", "net", "org"}.
DomainEndings DomainEndingsFrom(const QString &list)
{
    DomainEndings endings;
    for (const QString &piece : list.split(u'.', Qt::SkipEmptyParts))
        endings.insert(piece.trimmed().toLower());
    // A piece made only of blanks trims to empty and is removed here, so the set never holds an
    // empty ending.
    endings.remove(QString());
    return endings;
}

bool IsMaskedName(QStringView name)
{
    // Case-blind comparison folds one code unit at a time, so a shorter name never holds the word.
    static const QString word = QStringLiteral("password");
    return name.contains(u'*') || (name.size() >= word.size() && name.contains(word, Qt::CaseInsensitive));
}

QString DetectLinks(const QString &recordText, int base, QString &plainText, bool isFileInfo,
                    const DomainEndings &endings, LinkTable &links, QList<TextEdit> *edits)
{
    QString text = recordText;
    plainText = recordText;
    // Links added before this index belong to earlier records, and findActions leaves them alone.
    const int firstOfRecord = links.LinkCount();
    QList<TextEdit> made;
    findAddresses(text, plainText, base, endings, links, made);
    findValues(text, base, isFileInfo, links);
    findPaths(text, base, links);
    findActions(text, plainText, base, firstOfRecord, links, made);
    findTags(text, base, links);
    if (edits) {
        // StoredOffset walks the edits in order of their shown start, so they are sorted by it.
        std::sort(made.begin(), made.end(), [](const TextEdit &a, const TextEdit &b) { return a.at < b.at; });
        *edits = made;
    }
    return text;
}

// Example: the edit at 10 shows 2 characters of a 14-character marker whose argument starts 11 in.
// Shown 11 maps to 10 + min(12, 14) = 22, and shown 12 maps to 24, the marker's end. An offset
// before or at an edit's start keeps the delta summed so far.
int StoredOffset(const QList<TextEdit> &edits, int shownOffset)
{
    int delta = 0;
    for (const TextEdit &edit : edits) {
        if (shownOffset >= edit.at + edit.shownLength) {
            delta += edit.storedLength - edit.shownLength;
            continue;
        }
        if (shownOffset > edit.at)
            return edit.at + delta + std::min(edit.storedStart + shownOffset - edit.at, edit.storedLength);
        break;
    }
    return shownOffset + delta;
}

} // namespace mdlMain
