/*
 * Implements the text, number and timing helpers. TrimChars scans from both ends but only up to
 * about the middle, SafeVal maps failed conversions to 0 or -1, and CRC32Tag hashes the text's
 * ANSI bytes. TimerStamp stores each reading in g_lastTimer, which LastTimer returns until the
 * next stamp.
 */
#include "foundation/api_text.h"

#include "foundation/Ansi.h"
#include "foundation/VbConv.h"
#include "foundation/VbDate.h"
#include "platform/Checksum.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace api {
namespace {

constexpr double SecondsPerDay = 86400.0;

double g_lastTimer = 0.0;

} // namespace

QString TrimChars(QStringView text, QStringView chars)
{
    const qsizetype length = text.size();
    if (length == 0)
        return {};
    // For "\"\"\"\"\"\"x" (length 7) half is 4: the leading scan stops at position 4, the trailing
    // one stops at once on 'x', and mid(4, 3) keeps "\"\"x".
    const qsizetype half = length / 2 + 1;
    // 1-based positions as the scans are defined.
    qsizetype start = 0;
    for (qsizetype i = 1; i <= half && i <= length && chars.contains(text[i - 1]); ++i)
        start = i;
    qsizetype end = length + 1;
    for (qsizetype i = length; i >= half && chars.contains(text[i - 1]); --i)
        end = i;
    // The scans meet on text made only of listed characters: "aaa" gives start 2 and end 2, so the
    // length is -1 and the result is empty.
    if (end - start - 1 <= 0)
        return {};
    return text.mid(start, end - start - 1).toString();
}

double SafeVal(QStringView value, const QLocale &locale)
{
    if (const auto number = VbConv::ToDouble(value, locale))
        return *number;
    // Reached only when both number formats fail.
    return value.isEmpty() ? 0.0 : -1.0;
}

QString Capitalize(QStringView text)
{
    QString result = text.toString();
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

double TimerStamp()
{
    g_lastTimer = VbDate::Timer();
    return g_lastTimer;
}

double LastTimer()
{
    return g_lastTimer;
}

double TimerElapsed(double start, double now)
{
    // Handles one midnight: start 86390 and now 10 give 10 + 86400 - 86390 = 20 seconds.
    return now < start ? now + SecondsPerDay - start : now - start;
}

void Pause(double seconds, const bool &abort, int intervalMs)
{
    // Time actually waited, not the time of day, which tests may hold still.
    QElapsedTimer waited;
    waited.start();
    // Sleeps and runs events at least once, even for zero seconds or with abort already set,
    // because both tests come after the body.
    do {
        // A negative interval becomes 0, a bare yield between event runs.
        QThread::msleep(static_cast<unsigned long>(std::max(intervalMs, 0)));
        QCoreApplication::processEvents();
    } while (waited.elapsed() <= seconds * 1000.0 && !abort);
}

void Pause(double seconds)
{
    const bool never = false;
    Pause(seconds, never);
}

QString CRC32Tag(QStringView text)
{
    // Cast to signed, so a CRC with its high bit set gives a tag with a minus sign after the "k".
    const auto crc = static_cast<qint32>(Checksum::crc32(Ansi::toAnsi(text)));
    return u'k' + QString::number(crc);
}


} // namespace api
