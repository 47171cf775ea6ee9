/*
 * Converts between OLE Automation date doubles and Qt dates, times and text. Every reading path
 * goes through split, which rejects non-finite or out-of-range values and rounds to whole seconds.
 * Now and Timer read a replaceable clock, and values also travel as 8 little-endian bytes or as 4
 * UTF-16 units packed from them.
 */
#include "foundation/VbDate.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace VbDate {
namespace {

// Whole-day bounds counted from the epoch; split and fromDateTime reject any day outside them.
constexpr qint64 FirstDay = -657434;
constexpr qint64 LastDay = 2958465;
constexpr int SecondsPerDay = 86400;

const QDate &epoch()
{
    static const QDate date(1899, 12, 30);
    return date;
}

std::function<QDateTime()> &clock()
{
    // Empty until setClock installs one; while it is empty, currentDateTime uses the system clock.
    static std::function<QDateTime()> current;
    return current;
}

// Whole day and second of the day, rounded to the nearest second.
struct DayAndSecond {
    qint64 day;
    int second;
};

std::optional<DayAndSecond> split(double d)
{
    // Compares against one day beyond each bound because a negative fraction truncates toward
    // zero: -657434.5 is kept, -657435.0 is not.
    if (!std::isfinite(d) || d <= static_cast<double>(FirstDay - 1) || d >= static_cast<double>(LastDay + 1))
        return std::nullopt;
    // Negative values truncate so their fraction counts forward: -1.25 gives day -1 and 0.25 ×
    // 86400 = 21600 s, that is 06:00.
    const double day = d >= 0 ? std::floor(d) : std::trunc(d);
    DayAndSecond parts{static_cast<qint64>(day),
                       static_cast<int>(std::lround(std::fabs(d - day) * SecondsPerDay))};
    // Rounding can reach a full day, as 0.999999 × 86400 rounds to 86400; that carries into the
    // next day at second 0.
    if (parts.second >= SecondsPerDay) {
        ++parts.day;
        parts.second = 0;
    }
    // Checked again after the carry: 2958465.999999 becomes day 2958466 and is rejected.
    if (parts.day < FirstDay || parts.day > LastDay)
        return std::nullopt;
    return parts;
}

// Removes the time-zone letters, which the runtime's time text never shows.
QString withoutTimeZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            out += c;
    }
    // Collapses the blanks a removed zone letter leaves, so "h:mm:ss t" becomes "h:mm:ss".
    return out.simplified();
}

} // namespace

bool isValid(double d)
{
    return split(d).has_value();
}

double key(double d)
{
    return isValid(d) ? d : 0.0;
}

std::optional<QDate> toDate(double d)
{
    const auto parts = split(d);
    if (!parts)
        return std::nullopt;
    return epoch().addDays(parts->day);
}

std::optional<QTime> toTime(double d)
{
    const auto parts = split(d);
    if (!parts)
        return std::nullopt;
    return QTime::fromMSecsSinceStartOfDay(parts->second * 1000);
}

std::optional<QDateTime> toDateTime(double d)
{
    const auto parts = split(d);
    if (!parts)
        return std::nullopt;
    const QDate date = epoch().addDays(parts->day);
    const QDateTime exact(date, QTime::fromMSecsSinceStartOfDay(parts->second * 1000));
    if (exact.isValid())
        return exact;
    // A wall-clock time skipped by a daylight-saving change: the same distance from the previous
    // noon, which lands as far past the gap as the time lies in it.
    const QDateTime noonBefore(date.addDays(-1), QTime(12, 0));
    // For 02:30 in a gap from 02:00 to 03:00, the previous noon plus 12 h and 9000 s crosses the
    // lost hour and lands at 03:30.
    return noonBefore.addSecs(12 * 3600 + parts->second);
}

double fromDateTime(QDate date, QTime time)
{
    if (!date.isValid())
        return 0.0;
    const qint64 days = epoch().daysTo(date);
    if (days < FirstDay || days > LastDay)
        return 0.0;
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / (SecondsPerDay * 1000.0) : 0.0;
    // Negative days subtract the fraction to mirror split: day -1 at 06:00 gives -1.25.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

double fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const QDateTime local = dateTime.toLocalTime();
    return fromDateTime(local.date(), local.time());
}

QDateTime currentDateTime()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

double Now()
{
    const QDateTime now = currentDateTime();
    const QTime time = now.time();
    // Milliseconds are dropped so Now is whole seconds; Timer keeps them.
    return fromDateTime(now.date(), QTime(time.hour(), time.minute(), time.second()));
}

double Timer()
{
    return currentDateTime().time().msecsSinceStartOfDay() / 1000.0;
}

void setClock(std::function<QDateTime()> newClock)
{
    clock() = std::move(newClock);
}

QByteArray toBytes(double d)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(d, bytes.data());
    return bytes;
}

double fromBytes(QByteArrayView bytes)
{
    char raw[8] = {};
    if (!bytes.isEmpty())
        std::memcpy(raw, bytes.data(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), 8)));
    return key(qFromLittleEndian<double>(raw));
}

QString DateToStamp(double d)
{
    const QByteArray bytes = toBytes(d);
    QString stamp(4, Qt::Uninitialized);
    // Unit k takes byte 2k as its low half and byte 2k+1 as its high half.
    for (int k = 0; k < 4; ++k)
        stamp[k] = QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k])
                                               | static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    return stamp;
}

double StampToDate(QStringView stamp)
{
    char raw[8] = {};
    // Units past the fourth are ignored; missing ones leave zero bytes.
    const qsizetype units = std::min<qsizetype>(stamp.size(), 4);
    for (qsizetype k = 0; k < units; ++k) {
        const char16_t unit = stamp[k].unicode();
        raw[2 * k] = static_cast<char>(unit & 0xFF);
        raw[2 * k + 1] = static_cast<char>(unit >> 8);
    }
    return fromBytes(QByteArrayView(raw, 8));
}

QString NowStamp()
{
    return DateToStamp(Now());
}

QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Widens "M/d/yy" to "M/d/yyyy"; a format that already holds yyyy is left alone.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString longTimeFormat(const QLocale &locale)
{
    return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QString GeneralDateText(double d, const QLocale &locale)
{
    // key turns a no-date into 0, which split always accepts, so parts is never empty here.
    const auto parts = split(key(d));
    const QDate date = epoch().addDays(parts->day);
    const QTime time = QTime::fromMSecsSinceStartOfDay(parts->second * 1000);
    const QString timeText = locale.toString(time, longTimeFormat(locale));
    // Day 0 shows the time alone, even at midnight.
    if (parts->day == 0)
        return timeText;
    const QString dateText = locale.toString(date, shortDateFormat(locale));
    if (parts->second == 0)
        return dateText;
    return dateText + u' ' + timeText;
}

} // namespace VbDate
