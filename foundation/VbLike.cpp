#include "foundation/VbLike.h"

namespace {

// Matches one character against the set at pattern[open] == '['; sets next to the index after
// the closing "]". False with next = -1 when the set is not closed.
bool matchSet(QChar c, QStringView pattern, qsizetype open, qsizetype &next)
{
    qsizetype i = open + 1;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == u'!') {
        negate = true;
        ++i;
    }
    bool found = false;
    bool first = true;
    while (i < pattern.size() && (pattern[i] != u']' || first)) {
        first = false;
        const QChar low = pattern[i];
        if (i + 2 < pattern.size() && pattern[i + 1] == u'-' && pattern[i + 2] != u']') {
            if (c >= low && c <= pattern[i + 2])
                found = true;
            i += 3;
        } else {
            if (c == low)
                found = true;
            ++i;
        }
    }
    if (i >= pattern.size()) {
        next = -1;
        return false;
    }
    next = i + 1;
    return found != negate;
}

} // namespace

bool vbLike(QStringView text, QStringView pattern)
{
    // Iterative matcher with one back-tracking point for the last "*": linear for the patterns
    // the program uses, never recursive.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar pc = pattern[p];
            if (pc == u'*') {
                starP = ++p;
                starT = t;
                continue;
            }
            bool ok = false;
            qsizetype next = p + 1;
            if (pc == u'?')
                ok = true;
            else if (pc == u'#')
                ok = text[t] >= u'0' && text[t] <= u'9';
            else if (pc == u'[') {
                ok = matchSet(text[t], pattern, p, next);
                if (next < 0)
                    return false;
            } else
                ok = text[t] == pc;
            if (ok) {
                ++t;
                p = next;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}
