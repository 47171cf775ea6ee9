#pragma once

#include <QString>
#include <QStringMatcher>
#include <QStringView>

#include <array>

// Finds a word in texts without regard to case, with the same results as a case-insensitive
// QStringMatcher. A word of ASCII characters (what a user types into the search box) is found
// with a skip table over folded ASCII and no per-character case table look-up in the common
// case; any other word goes through QStringMatcher.
class CaseBlindMatcher {
public:
    explicit CaseBlindMatcher(const QString &word);

    // Index of the first occurrence at or after from; -1 when there is none.
    [[nodiscard]] qsizetype indexIn(QStringView text, qsizetype from = 0) const;

private:
    QString m_folded; // the word folded, when it is ASCII
    bool m_ascii = false;
    std::array<qsizetype, 128> m_skip{};
    QStringMatcher m_fallback;
};
