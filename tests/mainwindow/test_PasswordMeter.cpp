/*
 * Checks the password meter's pure functions: the brute-force time text for a number of bits under
 * two locales, the caption and weakness of a reading taken against a list of common passwords, and
 * the 64-bit line between weak and strong.
 */
#include "foundation/Crypto.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain_password.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Thousands carry the group separator of the user's locale.
TEST(PasswordMeter, BruteForceTimeByBits)
{
    // The default locale is kept so it can be put back at the end; the checks are EXPECTs, so a
    // failing row still lets the test reach the restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Each row pairs a number of bits with the text shown; from 100 bits on the text stops growing
    // and reads as more than a fixed bound, as the rows for 100 and 140 show.
    const std::pair<int, const char *> worked[] = {
        {0, "0 sec"},        {27, "1 sec"},     {30, "10 sec"},          {33, "1 min"},
        {40, "3 hours"},     {45, "4 days"},    {50, "4 months"},        {55, "11 years"},
        {60, "366 years"},   {64, "6.000 years"}, {70, "374.000 years"}, {80, "383.000.000 years"},
        {90, "393.000.000.000 years"}, {100, "> 100.000.000.000 years"}, {140, "> 100.000.000.000 years"},
    };
    for (const auto &[bits, text] : worked)
        EXPECT_EQ(PasswordMeter::BruteForceTimeText(bits), QString::fromLatin1(text)) << bits;
    // The same counts under a US locale differ only in the group separator, a comma where the
    // German locale has a dot.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::pair<int, const char *> english[] = {
        {60, "366 years"}, {64, "6,000 years"}, {80, "383,000,000 years"}, {100, "> 100,000,000,000 years"},
    };
    for (const auto &[bits, text] : english)
        EXPECT_EQ(PasswordMeter::BruteForceTimeText(bits), QString::fromLatin1(text)) << bits;
    QLocale::setDefault(before);
}

TEST(PasswordMeter, WeakListWinsAndIsCaseSensitive)
{
    mdlLocalize::LoadLanguage(0);
    QStringList weak;
    for (int i = 0; i < 506; ++i)
        weak.append(QStringLiteral("w%1").arg(i));
    // A common password is named by its place in the list, counted from 1, so "123" in the first
    // slot gives caption 1.
    weak[0] = QStringLiteral("123");
    weak[1] = QStringLiteral("password");
    weak[3] = QStringLiteral("qwerty#");

    const PasswordMeter::Reading first = PasswordMeter::Read(QStringLiteral("123"), weak);
    EXPECT_EQ(first.caption, mdlLocalize::Translate(Msg::CommonPassword, 1));
    EXPECT_TRUE(first.weak());
    // "qwerty7" matches the fourth entry "qwerty#", so "#" there stands for one character.
    EXPECT_EQ(PasswordMeter::Read(QStringLiteral("qwerty7"), weak).caption, mdlLocalize::Translate(Msg::CommonPassword, 4));
    // "w505" is the 506th entry, yet the caption expected is 500: places past 500 are reported as
    // 500.
    EXPECT_EQ(PasswordMeter::Read(QStringLiteral("w505"), weak).caption, mdlLocalize::Translate(Msg::CommonPassword, 500));

    // Not on the list: the case differs, or one character more without a wildcard.
    for (const QString &password : {QStringLiteral("Password"), QStringLiteral("1234"), QStringLiteral("")}) {
        const PasswordMeter::Reading reading = PasswordMeter::Read(password, weak);
        // Off the list, the bits come straight from Crypto::PasswordStrength, and the caption
        // starts with them and a CR LF before the time, even for the empty password.
        EXPECT_EQ(reading.bits, Crypto::PasswordStrength(password));
        EXPECT_TRUE(reading.caption.startsWith(QString::number(reading.bits) + QStringLiteral(" bits. Bruteforce time: \r\n")))
            << reading.caption.toStdString();
        EXPECT_TRUE(reading.caption.endsWith(QStringLiteral(" / 1 GPU")));
    }
}

TEST(PasswordMeter, RedBelowSixtyFourBits)
{
    // The longest run of letters under 64 bits and the one letter more at or above.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    qsizetype n = 1;
    // n grows until one more letter reaches 64 bits; this relies on the 26 letters reaching 64
    // together, since left() past the end returns the whole string and the bits would stop
    // growing.
    while (Crypto::PasswordStrength(letters.left(n + 1)) < 64)
        ++n;
    // An empty list leaves the bits alone to decide weak().
    const PasswordMeter::Reading below = PasswordMeter::Read(letters.left(n), {});
    const PasswordMeter::Reading above = PasswordMeter::Read(letters.left(n + 1), {});
    EXPECT_LT(below.bits, 64);
    EXPECT_GE(above.bits, 64);
    EXPECT_TRUE(below.weak());
    EXPECT_FALSE(above.weak());
}

} // namespace
