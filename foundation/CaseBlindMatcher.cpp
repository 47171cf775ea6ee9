#include "foundation/CaseBlindMatcher.h"

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// For each UTF-16 code unit, the ASCII character it folds to, or 0 when it folds to none.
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

// The spellings of each folded ASCII character; a character with more of them than there is
// room for is marked by a count past the capacity.
const std::array<CaseBlindMatcher::Spellings, 128> &spellingsTable()
{
    static const std::array<CaseBlindMatcher::Spellings, 128> table = [] {
        std::array<CaseBlindMatcher::Spellings, 128> result{};
        const std::vector<char> &folds = asciiFolds();
        for (char32_t u = 1; u < 0x10000; ++u) {
            if (folds[u] == 0)
                continue;
            CaseBlindMatcher::Spellings &s = result[static_cast<unsigned char>(folds[u])];
            if (s.count < s.units.size())
                s.units[s.count] = char16_t(u);
            ++s.count;
        }
        return result;
    }();
    return table;
}

bool isSpelling(const CaseBlindMatcher::Spellings &s, char16_t u)
{
    return std::find(s.units.begin(), s.units.begin() + s.count, u) != s.units.begin() + s.count;
}

#if defined(__SSE2__)
// A byte mask of the eight code units at p: two set bits for each that is one of the spellings.
int spellingMask(const CaseBlindMatcher::Spellings &s, const char16_t *p)
{
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i hit = _mm_setzero_si128();
    for (std::size_t k = 0; k < s.count; ++k)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(s.units[k]))));
    return _mm_movemask_epi8(hit);
}
#endif

} // namespace

CaseBlindMatcher::CaseBlindMatcher(const QString &word)
    : m_folded(word.toCaseFolded()),
      m_ascii(!word.isEmpty()
              && std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() >= 1 && c.unicode() < 128; })),
      m_fallback(word, Qt::CaseInsensitive)
{
    if (!m_ascii)
        return;
    m_first = spellingsTable()[m_folded.front().unicode()];
    m_last = spellingsTable()[m_folded.back().unicode()];
    // A character with more spellings than there is room for goes the general way.
    if (m_first.count > Spellings::Capacity || m_last.count > Spellings::Capacity)
        m_ascii = false;
}

bool CaseBlindMatcher::matchesAt(const char16_t *at) const
{
    const std::vector<char> &folds = asciiFolds();
    const char16_t *needle = reinterpret_cast<const char16_t *>(m_folded.constData());
    for (qsizetype j = 0; j < m_folded.size(); ++j) {
        if (folds[at[j]] != char(needle[j]))
            return false;
    }
    return true;
}

qsizetype CaseBlindMatcher::indexIn(QStringView text, qsizetype from) const
{
    if (!m_ascii)
        return m_fallback.indexIn(text, from);
    const qsizetype m = m_folded.size();
    const char16_t *hay = text.utf16();
    // Places where the word may start: from up to and including last.
    const qsizetype last = text.size() - m;
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    for (; i + 7 <= last; i += 8) {
        unsigned mask = unsigned(spellingMask(m_first, hay + i) & spellingMask(m_last, hay + i + m - 1));
        while (mask != 0) {
            const qsizetype at = i + std::countr_zero(mask) / 2;
            if (matchesAt(hay + at))
                return at;
            mask &= mask - 1;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= last; ++i) {
        if (isSpelling(m_first, hay[i]) && isSpelling(m_last, hay[i + m - 1]) && matchesAt(hay + i))
            return i;
    }
    return -1;
}
