/*
 * Makes random passwords and scores password strength. GeneratePassword picks each character from
 * a fixed alphabet of digits and ASCII letters through the program's random source.
 * PasswordStrength sums the fixed sizes of the ANSI code classes that occur, then multiplies that
 * sum's log2 by the count of distinct characters plus log2 of the repeats.
 */
#include "foundation/Crypto.h"

#include "foundation/Ansi.h"
#include "platform/RandomSource.h"

#include <QSet>

#include <array>
#include <cmath>

namespace Crypto {

namespace {

constexpr QStringView PasswordAlphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Character classes of the score by ANSI code. The sizes are fixed numbers, not the widths of
// the ranges.
struct CharacterClass {
    int first;
    int last;
    int size;
};
constexpr std::array<CharacterClass, 7> CharacterClasses{{
    {32, 48, 16},
    {49, 64, 16},
    {65, 96, 32},
    {97, 128, 32},
    {129, 160, 32},
    {161, 192, 32},
    {193, 256, 64},
}};

} // namespace

QString GeneratePassword(int length)
{
    QString password;
    if (length <= 0)
        return password;
    RandomSource &random = Random::source();
    password.reserve(length);
    for (int i = 0; i < length; ++i)
        password.append(PasswordAlphabet[random.number(1, static_cast<int>(PasswordAlphabet.size())) - 1]);
    return password;
}

int PasswordStrength(const QString &text)
{
    std::array<bool, CharacterClasses.size()> present{};
    QSet<char16_t> distinct;
    for (const QChar c : text) {
        const int code = Ansi::ansiCode(c);
        for (std::size_t k = 0; k < CharacterClasses.size(); ++k) {
            // The classes do not overlap, and codes below 32 fall in none, so they add nothing.
            if (code >= CharacterClasses[k].first && code <= CharacterClasses[k].last)
                present[k] = true;
        }
        // Folded, so "A" and "a" count as one distinct character.
        distinct.insert(c.toCaseFolded().unicode());
    }
    int alphabetSize = 0;
    for (std::size_t k = 0; k < CharacterClasses.size(); ++k) {
        if (present[k])
            alphabetSize += CharacterClasses[k].size;
    }
    const auto distinctCount = static_cast<double>(distinct.size());
    const auto repeated = static_cast<double>(text.size()) - distinctCount;
    const double log2Repeated = repeated > 0 ? std::log2(repeated) : 0.0;
    const double log2Alphabet = alphabetSize > 0 ? std::log2(alphabetSize) : 0.0;
    // Halves round to the even number (the default rounding mode).
    return static_cast<int>(std::nearbyint((distinctCount + log2Repeated) * log2Alphabet));
}

} // namespace Crypto
