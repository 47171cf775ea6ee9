/*
 * Tests Crypto's password strength score and its random password generator. The strength is
 * checked in several ANSI code pages, because letters missing from a page count as '?'. Generator
 * tests swap in a scripted random source to show how draws map onto a 62-character alphabet and
 * when a draw is rejected. TearDown undoes both global settings.
 */
#include "foundation/Crypto.h"

#include "foundation/Ansi.h"
#include "platform/RandomSource.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Digits, then upper-case letters, then lower-case letters; a draw's index into this string gives
// the character.
const QString Alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

class PasswordTest : public ::testing::Test {
protected:
    // The random source and the code page are global, so they are reset after each test to keep
    // them from leaking into other tests.
    void TearDown() override
    {
        Random::setSource(nullptr);
        Ansi::setCodePage(0);
    }
};

TEST_F(PasswordTest, StrengthScores)
{
    const struct {
        int codePage;
        QString text;
        int bits;
    } cases[] = {
        {1252, QString(), 0},
        {1252, QStringLiteral("\t\r\n"), 0},
        {1252, QStringLiteral("abc"), 15},
        {1252, QStringLiteral("aaaa"), 13},
        {1252, QStringLiteral("aA"), 6},
        {1252, QStringLiteral("ab"), 10},
        {1252, QStringLiteral("abab"), 15},
        {1252, QStringLiteral("0a"), 11},
        {1252, QStringLiteral("1a"), 11},
        {1252, QStringLiteral("0!"), 8},
        // Six distinct letters: 64-character class in 1251, '?' (16) where the page lacks them.
        {1251, QStringLiteral("пароль"), 36},
        {1252, QStringLiteral("пароль"), 24},
        {1250, QStringLiteral("пароль"), 24},
        {1250, QStringLiteral("zażółć"), 42},
    };
    for (const auto &c : cases) {
        Ansi::setCodePage(c.codePage);
        EXPECT_EQ(Crypto::PasswordStrength(c.text), c.bits) << qPrintable(c.text) << " in " << c.codePage;
    }
}

TEST_F(PasswordTest, GeneratorMapsDrawsOntoTheAlphabet)
{
    // 0xFFFFFFFF lies in the rejected top of the 32-bit range and is drawn again.
    ScriptedRandomSource random({0, 61, 10, 36, 0xFFFFFFFFu, 35});
    Random::setSource(&random);
    // The draws traced: 0 gives '0', 61 'z', 10 'A' and 36 'a', then 0xFFFFFFFF is rejected and 35
    // gives 'Z'.
    EXPECT_EQ(Crypto::GeneratePassword(5), QStringLiteral("0zAaZ"));
    EXPECT_EQ(Crypto::GeneratePassword(0), QString());
    EXPECT_EQ(Crypto::GeneratePassword(-3), QString());
    // Lengths of zero or below draw nothing, so all six draws belong to the five-character
    // password.
    EXPECT_EQ(random.drawsTaken(), 6);
}

TEST_F(PasswordTest, GeneratorUsesTheWholeAlphabetAndNothingElse)
{
    const QString password = Crypto::GeneratePassword(14);
    EXPECT_EQ(password.size(), 14);
    QSet<QChar> seen;
    for (const QString &p : {password, Crypto::GeneratePassword(2000)}) {
        for (const QChar c : p) {
            EXPECT_TRUE(Alphabet.contains(c)) << int(c.unicode());
            seen.insert(c);
        }
    }
    // Across 2014 random characters every one of the 62 alphabet characters is expected to appear
    // at least once.
    EXPECT_EQ(seen.size(), Alphabet.size());
}

} // namespace
