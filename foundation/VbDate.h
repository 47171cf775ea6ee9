#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

#include <functional>
#include <optional>

// Dates as the file formats hold them: an OLE Automation date, a double counting days since
// 1899-12-30 00:00 with the time of day as the fraction, in local wall-clock time. A value that
// is NaN, infinite or outside the years 100..9999 is "no date" and counts as 0 everywhere.
namespace VbDate {

// Smallest and largest day values (0100-01-01 and 9999-12-31 23:59:59).
inline constexpr double MinDate = -657434.0;
inline constexpr double MaxDate = 2958465.999988426;

// True for a finite value within the valid range.
[[nodiscard]] bool isValid(double d);

// The value itself when it is a date, otherwise 0: use it for every comparison and sort key.
[[nodiscard]] double key(double d);

// Calendar date and wall-clock time of a value, rounded to the nearest second; no value for
// "no date". Negative values count the time forward from the start of the day:
// -1.25 is 1899-12-29 06:00. A local time skipped by a daylight-saving change becomes the
// instant as far past the change as the time lies in the gap.
[[nodiscard]] std::optional<QDate> toDate(double d);
[[nodiscard]] std::optional<QTime> toTime(double d);
[[nodiscard]] std::optional<QDateTime> toDateTime(double d);

// Value of a calendar date and wall-clock time (milliseconds count as fractions of a day);
// 0 when the date is invalid or outside the valid range. An invalid time counts as midnight.
[[nodiscard]] double fromDateTime(QDate date, QTime time);
[[nodiscard]] double fromDateTime(const QDateTime &dateTime);

// The current local date and time in whole seconds, like the runtime's Now.
[[nodiscard]] double Now();

// Seconds since local midnight with their milliseconds, from the clock Now reads, like the
// runtime's Timer.
[[nodiscard]] double Timer();

// The instant the clock Now and Timer read gives, with its milliseconds.
[[nodiscard]] QDateTime currentDateTime();

// Replaces the clock Now and Timer read (tests); an empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);

// The 8 little-endian bytes of a value, and back. Shorter input is padded with zero bytes and
// longer input is cut after 8 bytes; "no date" reads as 0.
[[nodiscard]] QByteArray toBytes(double d);
[[nodiscard]] double fromBytes(QByteArrayView bytes);

// Date stamp: the 8 bytes as 4 UTF-16 code units, unit k = byte 2k | byte 2k+1 << 8. Any code
// unit may occur, U+0000 and unpaired surrogates included.
[[nodiscard]] QString DateToStamp(double d);
[[nodiscard]] double StampToDate(QStringView stamp);
[[nodiscard]] QString NowStamp();

// The user's short date and time formats as the program writes them: a two-digit year is
// widened to four digits, and the time zone is left out of the time.
[[nodiscard]] QString shortDateFormat(const QLocale &locale = QLocale());
[[nodiscard]] QString longTimeFormat(const QLocale &locale = QLocale());

// "General date" text: date and time; only the time for day 0, only the date when the time is
// midnight. "No date" shows as day 0.
[[nodiscard]] QString GeneralDateText(double d, const QLocale &locale = QLocale());

} // namespace VbDate
