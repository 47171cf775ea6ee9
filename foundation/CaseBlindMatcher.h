#pragma once

#include <QString>
#include <QStringMatcher>
#include <QStringView>

#include <array>
#include <cstddef>

// Finds a word in texts without regard to case, with the same results as a case-insensitive
// QStringMatcher. A word of ASCII characters (what a user types into the search box) is found by
// testing eight places at a time for a code unit that folds to its first character and one that
// folds to its last, and checking the whole word only there; any other word goes through
// QStringMatcher.
class CaseBlindMatcher {
public:
    explicit CaseBlindMatcher(const QString &word);

    // Index of the first occurrence at or after from; -1 when there is none.
    [[nodiscard]] qsizetype indexIn(QStringView text, qsizetype from = 0) const;

    // Every code unit that folds to one ASCII character (A-Z fold with a few others, such as
    // the Kelvin sign to "k").
    struct Spellings {
        static constexpr std::size_t Capacity = 4;
        std::array<char16_t, Capacity> units{};
        std::size_t count = 0;
    };

    // The spellings of one character as the block scan tests them: a code unit u is one when
    // (u | caseBit) == unit or u == other. A letter's two cases share one test that way.
    struct Probe {
        char16_t caseBit = 0;
        char16_t unit = 0;
        char16_t other = 0;
    };

private:
    [[nodiscard]] bool matchesAt(const char16_t *at) const;
    [[nodiscard]] qsizetype scanBlocks(const char16_t *hay, qsizetype &i, qsizetype last) const;

    QString m_folded; // the word folded, when it is ASCII
    bool m_ascii = false;
    Spellings m_first;
    Spellings m_last;
    Probe m_firstProbe;
    Probe m_lastProbe;
    QStringMatcher m_fallback;
};
