#include "foundation/CaseBlindMatcher.h"

#include <QList>

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

// The probe for a character's spellings; nullopt when they need more than one probe.
std::optional<CaseBlindMatcher::Probe> probeFor(const CaseBlindMatcher::Spellings &s)
{
    if (s.count == 0 || s.count > s.units.size())
        return std::nullopt;
    const auto begin = s.units.begin();
    const auto end = s.units.begin() + s.count;
    QList<char16_t> rest(begin, end);
    CaseBlindMatcher::Probe probe;
    const char16_t lower = s.units[0] | 0x20;
    const bool letter = lower >= u'a' && lower <= u'z' && std::find(begin, end, lower) != end
                        && std::find(begin, end, char16_t(lower & ~0x20)) != end;
    if (letter) {
        probe.caseBit = 0x20;
        probe.unit = lower;
        rest.removeOne(lower);
        rest.removeOne(char16_t(lower & ~0x20));
    } else {
        probe.unit = rest.takeFirst();
    }
    if (rest.size() > 1)
        return std::nullopt;
    // Without another spelling, the probe's own unit stands in: testing it twice finds nothing new.
    probe.other = rest.isEmpty() ? probe.unit : rest.front();
    return probe;
}

#if defined(__SSE2__)
struct Probe128 {
    __m128i caseBit;
    __m128i unit;
    __m128i other;
};

Probe128 probe128(const CaseBlindMatcher::Probe &p)
{
    return {_mm_set1_epi16(static_cast<short>(p.caseBit)), _mm_set1_epi16(static_cast<short>(p.unit)),
            _mm_set1_epi16(static_cast<short>(p.other))};
}

__m128i hits128(const char16_t *at, const Probe128 &p)
{
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    return _mm_or_si128(_mm_cmpeq_epi16(_mm_or_si128(units, p.caseBit), p.unit), _mm_cmpeq_epi16(units, p.other));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
struct Probe256 {
    __m256i caseBit;
    __m256i unit;
    __m256i other;
};

__attribute__((target("avx2"))) Probe256 probe256(const CaseBlindMatcher::Probe &p)
{
    return {_mm256_set1_epi16(static_cast<short>(p.caseBit)), _mm256_set1_epi16(static_cast<short>(p.unit)),
            _mm256_set1_epi16(static_cast<short>(p.other))};
}

__attribute__((target("avx2"))) __m256i hits256(const char16_t *at, const Probe256 &p)
{
    const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    return _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_or_si256(units, p.caseBit), p.unit),
                           _mm256_cmpeq_epi16(units, p.other));
}

// A byte mask of the sixteen places from at: two set bits for each where the word's first and
// last characters stand.
__attribute__((target("avx2"))) unsigned blockMask256(const char16_t *at, qsizetype m, const Probe256 &first,
                                                      const Probe256 &last)
{
    return unsigned(_mm256_movemask_epi8(_mm256_and_si256(hits256(at, first), hits256(at + m - 1, last))));
}

// Sixteen places at a time from i, the last block ending at the last place; returns the first
// place the word is found, or -1 with i past the last place (texts shorter than a block are left
// to the narrower steps, from i).
__attribute__((target("avx2"))) qsizetype scanAvx2(const char16_t *hay, qsizetype &i, qsizetype last,
                                                   qsizetype m, const CaseBlindMatcher::Probe &first,
                                                   const CaseBlindMatcher::Probe &lastChar,
                                                   const auto &matchesAt)
{
    const Probe256 f = probe256(first);
    const Probe256 l = probe256(lastChar);
    const auto firstMatch = [&](unsigned mask, qsizetype block) -> qsizetype {
        while (mask != 0) {
            const qsizetype at = block + std::countr_zero(mask) / 2;
            if (matchesAt(hay + at))
                return at;
            mask &= mask - 1;
            mask &= mask - 1;
        }
        return -1;
    };
    for (; i + 15 <= last; i += 16) {
        const qsizetype at = firstMatch(blockMask256(hay + i, m, f, l), i);
        if (at >= 0)
            return at;
    }
    // Fewer than sixteen places are left: one block ending at the last place tests them, its
    // places before i (tested already) masked off.
    const qsizetype block = last - 15;
    if (i > last || block < 0)
        return -1;
    const unsigned untested = ~0u << (2 * (i - block));
    i = last + 1;
    return firstMatch(blockMask256(hay + block, m, f, l) & untested, block);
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
    // A character with more spellings than one probe tests goes the general way.
    const std::optional<Probe> first = probeFor(m_first);
    const std::optional<Probe> last = probeFor(m_last);
    if (!first || !last) {
        m_ascii = false;
        return;
    }
    m_firstProbe = *first;
    m_lastProbe = *last;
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

qsizetype CaseBlindMatcher::scanBlocks(const char16_t *hay, qsizetype &i, qsizetype last) const
{
    const qsizetype m = m_folded.size();
    const auto matches = [this](const char16_t *at) { return matchesAt(at); };
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (avx2) {
        const qsizetype at = scanAvx2(hay, i, last, m, m_firstProbe, m_lastProbe, matches);
        if (at >= 0)
            return at;
    }
#endif
#if defined(__SSE2__)
    const Probe128 first = probe128(m_firstProbe);
    const Probe128 lastChar = probe128(m_lastProbe);
    for (; i + 7 <= last; i += 8) {
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(hits128(hay + i, first), hits128(hay + i + m - 1, lastChar))));
        while (mask != 0) {
            const qsizetype at = i + std::countr_zero(mask) / 2;
            if (matches(hay + at))
                return at;
            mask &= mask - 1;
            mask &= mask - 1;
        }
    }
#endif
    return -1;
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
    const qsizetype found = scanBlocks(hay, i, last);
    if (found >= 0)
        return found;
    for (; i <= last; ++i) {
        if (isSpelling(m_first, hay[i]) && isSpelling(m_last, hay[i + m - 1]) && matchesAt(hay + i))
            return i;
    }
    return -1;
}
