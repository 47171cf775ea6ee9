#include "foundation/CaseBlindMatcher.h"

#include <algorithm>
#include <vector>

namespace {

// For each UTF-16 code unit, the ASCII character it folds to, or 0 when it folds to none
// (besides A-Z, a few others do, such as the Kelvin sign to "k").
const std::vector<char> &asciiFolds()
{
    static const std::vector<char> folds = [] {
        std::vector<char> table(0x10000, 0);
        for (char32_t u = 1; u < 0x10000; ++u) {
            const char16_t folded = QChar(char16_t(u)).toCaseFolded().unicode();
            if (folded < 128)
                table[u] = char(folded);
        }
        return table;
    }();
    return folds;
}

} // namespace

CaseBlindMatcher::CaseBlindMatcher(const QString &word)
    : m_folded(word.toCaseFolded()),
      m_ascii(!word.isEmpty()
              && std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() >= 1 && c.unicode() < 128; })),
      m_fallback(word, Qt::CaseInsensitive)
{
    if (!m_ascii)
        return;
    const qsizetype m = m_folded.size();
    m_skip.fill(m);
    for (qsizetype j = 0; j + 1 < m; ++j)
        m_skip[m_folded[j].unicode()] = m - 1 - j;
}

qsizetype CaseBlindMatcher::indexIn(QStringView text, qsizetype from) const
{
    if (!m_ascii)
        return m_fallback.indexIn(text, from);
    const std::vector<char> &folds = asciiFolds();
    const qsizetype m = m_folded.size();
    const char16_t *needle = reinterpret_cast<const char16_t *>(m_folded.constData());
    const char16_t *hay = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = std::max<qsizetype>(from, 0);
    while (i + m <= n) {
        const char last = folds[hay[i + m - 1]];
        if (last == char(needle[m - 1])) {
            qsizetype j = m - 2;
            while (j >= 0 && folds[hay[i + j]] == char(needle[j]))
                --j;
            if (j < 0)
                return i;
        }
        i += last ? m_skip[static_cast<unsigned char>(last)] : m;
    }
    return -1;
}
