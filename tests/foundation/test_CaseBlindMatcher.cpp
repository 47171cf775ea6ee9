#include "foundation/CaseBlindMatcher.h"

#include <QList>
#include <QStringMatcher>

#include <gtest/gtest.h>

namespace {

// Every occurrence, found one after the other as the search colours them.
QList<qsizetype> occurrences(QStringView text, const auto &matcher)
{
    QList<qsizetype> found;
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + 1))
        found.append(at);
    return found;
}

TEST(CaseBlindMatcher, FindsWhatTheCaseInsensitiveMatcherFinds)
{
    // Characters that fold to ASCII letters without being ASCII (Kelvin sign, long s), that look
    // like them without folding to them (dotted and dotless i, sharp s, fullwidth letters),
    // surrogate pairs, NUL and line breaks.
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("k"),
                              QStringLiteral("K"), QStringLiteral("\u212a"), QStringLiteral("s"),
                              QStringLiteral("S"), QStringLiteral("\u017f"), QStringLiteral("i"),
                              QStringLiteral("I"), QStringLiteral("\u0130"), QStringLiteral("\u0131"),
                              QStringLiteral("\u00df"), QStringLiteral("\uff33"), QStringLiteral("\U0001F600"),
                              QString(QChar(u'\0')), QStringLiteral("\r\n"), QStringLiteral(" "),
                              QStringLiteral("7"), QStringLiteral("ss"), QStringLiteral("\u00e9"),
                              QStringLiteral("["), QStringLiteral("{"), QStringLiteral("@"), QStringLiteral("`"),
                              QStringLiteral("\u0141"), QStringLiteral("\u0161")};
    QString text;
    quint32 seed = 11;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += pieces[(seed >> 16) % std::size(pieces)];
    }
    const QString words[] = {QStringLiteral("a"),  QStringLiteral("ka"),   QStringLiteral("SK"),
                             QStringLiteral("kss"), QStringLiteral("s s"), QStringLiteral("i"),
                             QStringLiteral("7a"), QStringLiteral("\r\nK"), QStringLiteral("aaaa"),
                             QStringLiteral("\u00e9s"), QStringLiteral("\u0130"), QStringLiteral("\u00df"),
                             QStringLiteral("zz"), QStringLiteral("a\U0001F600"), QStringLiteral("["),
                             QStringLiteral("@k"), QStringLiteral("{a"), QStringLiteral("s`")};
    for (const QString &word : words) {
        SCOPED_TRACE(word.toStdString());
        const QStringMatcher expected(word, Qt::CaseInsensitive);
        const CaseBlindMatcher matcher(word);
        EXPECT_EQ(occurrences(text, matcher), occurrences(text, expected));
        for (const qsizetype from : {qsizetype(-3), qsizetype(0), qsizetype(17), text.size() - 1, text.size(),
                                     text.size() + 5})
            EXPECT_EQ(matcher.indexIn(text, from), expected.indexIn(text, from)) << from;
    }
}

// The matcher tests sixteen places at a time, the last block overlapping the one before it, and
// shorter texts eight at a time and one by one: a word is found at every place of texts of every
// length around those blocks, in any spelling of its letters, and never before where the search
// starts.
TEST(CaseBlindMatcher, FindsTheWordAtEveryPlaceOfShortTexts)
{
    const QString spellings[] = {QStringLiteral("Kiss"), QStringLiteral("\u212aI\u017fS"), QStringLiteral("k")};
    int reached = 0;
    for (const QString &spelled : spellings) {
        const CaseBlindMatcher matcher(spelled.size() == 1 ? QStringLiteral("K") : QStringLiteral("kiSs"));
        for (qsizetype length = spelled.size(); length <= 80; ++length) {
            for (qsizetype at = 0; at + spelled.size() <= length; ++at) {
                QString text(length, u'x');
                text.replace(at, spelled.size(), spelled);
                ASSERT_EQ(matcher.indexIn(text), at) << spelled.toStdString() << " " << length;
                ASSERT_EQ(matcher.indexIn(text, at + 1), -1);
                ++reached;
            }
        }
    }
    EXPECT_EQ(reached, 2 * (77 * 78 / 2) + 80 * 81 / 2);
}

TEST(CaseBlindMatcher, EmptyWordAndShortText)
{
    for (const QString &word : {QString(), QStringLiteral("abc")}) {
        const QStringMatcher expected(word, Qt::CaseInsensitive);
        const CaseBlindMatcher matcher(word);
        for (const QString &text : {QString(), QStringLiteral("ab"), QStringLiteral("xABC")})
            EXPECT_EQ(matcher.indexIn(text, 0), expected.indexIn(text, 0)) << word.toStdString() << text.toStdString();
    }
}

} // namespace
