/*
 * Converts between UTF-16 and one single-byte Windows code page through two tables per page, built
 * with iconv and cached. codePage takes a forced page first, else the one read once from the
 * environment, and each conversion uses the tables of the page in use at that call.
 */
#include "foundation/Ansi.h"

#include <QHash>
#include <QMutex>

#include <array>
#include <cerrno>
#include <clocale>
#include <iconv.h>

namespace Ansi {
namespace {

int g_forced = 0;

int environmentCodePage()
{
    const QByteArray forced = qgetenv("KORVANLET_ANSI_CODEPAGE");
    bool ok = false;
    const int value = forced.toInt(&ok);
    // An override that is not a number or is out of range is ignored. Then the first non-empty of
    // LC_ALL, LC_CTYPE and LANG decides, so "C" or "POSIX" falls to 1252 through
    // codePageForLocale.
    if (ok && value >= 1250 && value <= 1257)
        return value;
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray locale = qgetenv(name);
        if (!locale.isEmpty())
            return codePageForLocale(QString::fromLatin1(locale));
    }
    return 1252;
}

// Both directions of one code page as tables, built once through iconv.
struct Tables {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;
};

Tables buildTables(int cp)
{
    Tables t;
    const QByteArray name = "CP" + QByteArray::number(cp);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    for (int b = 0; b < 256; ++b) {
        t.toUnicode[b] = 0xFFFD;
        // When iconv lacks the page, every byte maps to U+FFFD and the reverse table stays empty,
        // so toAnsi turns every character into '?'.
        if (cd == reinterpret_cast<iconv_t>(-1))
            continue;
        char in = static_cast<char>(b);
        char out[4] = {};
        char *inp = &in;
        char *outp = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Resets the converter's state so that each byte converts on its own.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes with two left means exactly one UTF-16 unit came out; a byte that
        // fails, or that yields a surrogate pair, keeps U+FFFD.
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && outLeft == 2) {
            const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(out[0])
                                                    | (static_cast<unsigned char>(out[1]) << 8));
            t.toUnicode[b] = u;
            // Where two bytes decode to the same character, the lower byte keeps the reverse
            // mapping.
            if (!t.fromUnicode.contains(u))
                t.fromUnicode.insert(u, static_cast<unsigned char>(b));
        }
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return t;
}

const Tables &tables()
{
    static QMutex mutex;
    static QHash<int, Tables> cache;
    const QMutexLocker lock(&mutex);
    const int cp = codePage();
    auto it = cache.find(cp);
    // Each page's tables are built on its first use, under the mutex, so switching pages with
    // setCodePage builds them only once per page.
    if (it == cache.end())
        it = cache.insert(cp, buildTables(cp));
    return *it;
}

} // namespace

int codePageForLocale(QStringView localeName)
{
    const QString lang = localeName.left(2).toString().toLower();
    static const QHash<QString, int> pages{
        {QStringLiteral("ru"), 1251}, {QStringLiteral("uk"), 1251}, {QStringLiteral("be"), 1251},
        {QStringLiteral("bg"), 1251}, {QStringLiteral("sr"), 1251}, {QStringLiteral("mk"), 1251},
        {QStringLiteral("pl"), 1250}, {QStringLiteral("cs"), 1250}, {QStringLiteral("sk"), 1250},
        {QStringLiteral("hu"), 1250}, {QStringLiteral("hr"), 1250}, {QStringLiteral("sl"), 1250},
        {QStringLiteral("ro"), 1250}, {QStringLiteral("el"), 1253}, {QStringLiteral("tr"), 1254},
        {QStringLiteral("he"), 1255}, {QStringLiteral("ar"), 1256}, {QStringLiteral("lt"), 1257},
        {QStringLiteral("lv"), 1257}, {QStringLiteral("et"), 1257}};
    return pages.value(lang, 1252);
}

int codePage()
{
    if (g_forced != 0)
        return g_forced;
    // Read on the first call that finds no forced page, and kept from then on.
    static const int fromEnvironment = environmentCodePage();
    return fromEnvironment;
}

void setCodePage(int cp)
{
    // Any value outside 1250..1257, 0 included, clears the forced page.
    g_forced = (cp >= 1250 && cp <= 1257) ? cp : 0;
}

QByteArray toAnsi(QStringView text)
{
    const Tables &t = tables();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const auto it = t.fromUnicode.constFind(ch.unicode());
        out.append(it == t.fromUnicode.constEnd() ? '?' : static_cast<char>(*it));
    }
    return out;
}

QString fromAnsi(QByteArrayView bytes)
{
    const Tables &t = tables();
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        out.append(QChar(t.toUnicode[static_cast<unsigned char>(b)]));
    return out;
}

int ansiCode(QChar ch)
{
    const Tables &t = tables();
    const auto it = t.fromUnicode.constFind(ch.unicode());
    return it == t.fromUnicode.constEnd() ? '?' : *it;
}

} // namespace Ansi
