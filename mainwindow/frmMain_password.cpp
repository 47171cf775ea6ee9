/*
 * Turns a password into the strength meter's caption and bit count. Read first matches the
 * password against the weak list with vbLike patterns and reports its place in the list with zero
 * bits. Any other password gets its bit strength from Crypto, and BruteForceTimeText turns that
 * strength into a time divided over the guess rate.
 */
#include "mainwindow/frmMain_password.h"

#include "foundation/Crypto.h"
#include "foundation/VbLike.h"
#include "foundation/mdlLocalize.h"

#include <QLocale>

#include <cmath>

namespace PasswordMeter {
namespace {

constexpr double GuessesPerSecond = 1e8;
constexpr double Year = 31536000.0;
// Places past 500 are all reported as 500.
constexpr qsizetype WeakPlaceCap = 500;

} // namespace

QString BruteForceTimeText(int bits)
{
    // Numbers are written in the user's locale, thousands with its group separator.
    const QLocale locale;
    // Seconds for 2^bits guesses at the fixed rate; e.g. 30 bits gives 1073741824 / 1e8 ≈ 10.7,
    // which the next branch but one shows as "10 sec".
    const double t = std::pow(2.0, bits) / GuessesPerSecond;
    if (t < 1) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        // Rounded to six decimals and written without a group separator, e.g. 20 bits gives
        // 0.01048576, shown as "0.010486 sec".
        return plain.toString(std::nearbyint(t * 1e6) / 1e6, 'g', 15) + QStringLiteral(" sec");
    }
    if (t < 60)
        return QString::number(static_cast<qint64>(t)) + QStringLiteral(" sec");
    struct Row {
        double below;
        double unit;
        qint64 shownAs; // the rounded count is shown multiplied by this
        const char16_t *suffix;
    };
    // The first row whose limit exceeds t wins. The last three rows divide by a larger unit and
    // multiply back, so big counts round to that unit: t = 5e10 s falls in the Year*1e6 row, and
    // 5e10 / 3.1536e10 ≈ 1.59 rounds to 2, shown as "2,000 years".
    static constexpr Row rows[] = {
        {3600.0, 60.0, 1, u" min"},
        {86400.0, 3600.0, 1, u" hours"},
        {604800.0, 86400.0, 1, u" days"},
        {2592000.0, 604800.0, 1, u" weeks"},
        {Year, 2592000.0, 1, u" months"},
        {Year * 1e3, Year, 1, u" years"},
        {Year * 1e6, Year * 1e3, 1000, u" years"},
        {Year * 1e9, Year * 1e6, 1000000, u" years"},
        {Year * 1e12, Year * 1e9, 1000000000, u" years"},
    };
    for (const Row &row : rows) {
        if (t < row.below)
            return locale.toString(static_cast<qint64>(std::nearbyint(t / row.unit)) * row.shownAs)
                   + QString::fromUtf16(row.suffix);
    }
    // Anything at or past the last row's limit gets this one fixed caption.
    return QStringLiteral("> ") + locale.toString(Q_INT64_C(100000000000)) + QStringLiteral(" years");
}

Reading Read(const QString &password, const QStringList &weakPasswords)
{
    for (qsizetype i = 0; i < weakPasswords.size(); ++i) {
        // The first matching pattern decides, so its index plus one is the place shown.
        if (vbLike(password, weakPasswords.at(i)))
            return {mdlLocalize::Translate(Msg::CommonPassword, int(std::min(i + 1, WeakPlaceCap))), 0};
    }
    const int bits = Crypto::PasswordStrength(password);
    return {QString::number(bits) + QStringLiteral(" bits. Bruteforce time: \r\n") + BruteForceTimeText(bits)
                + QStringLiteral(" / 1 GPU"),
            bits};
}

} // namespace PasswordMeter
