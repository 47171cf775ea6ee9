#include "foundation/VbConv.h"

#include "foundation/VbDate.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace VbConv {
namespace {

bool isAsciiHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isVbBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// "&H..." / "&O..." literal: up to 4 hex digits are a 16-bit value, up to 8 a 32-bit one, both
// signed, as the runtime reads them.
std::optional<double> radixLiteral(QStringView text)
{
    if (text.size() < 3 || text[0] != u'&')
        return std::nullopt;
    const QChar kind = text[1].toUpper();
    const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
    if (base == 0)
        return std::nullopt;
    bool ok = false;
    const QStringView digits = text.mid(2);
    const qulonglong value = digits.toULongLong(&ok, base);
    if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-'))
        return std::nullopt;
    if (value <= 0xFFFF && (base != 16 || digits.size() <= 4))
        return static_cast<double>(static_cast<qint16>(static_cast<quint16>(value)));
    if (value <= 0xFFFFFFFFULL)
        return static_cast<double>(static_cast<qint32>(static_cast<quint32>(value)));
    return std::nullopt;
}

// A finite double read with the given locale.
std::optional<double> readNumber(const QLocale &locale, QStringView text)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (ok && std::isfinite(value))
        return value;
    return std::nullopt;
}

int expandYear(QStringView digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

QString foldMonthName(QString name)
{
    name.remove(u'.');
    return name.toCaseFolded();
}

int monthOfName(const QString &word, const QLocale &locale)
{
    const QString folded = foldMonthName(word);
    for (int month = 1; month <= 12; ++month) {
        for (const QLocale &l : {locale, QLocale::c()}) {
            for (const QString &name :
                 {l.monthName(month, QLocale::LongFormat), l.monthName(month, QLocale::ShortFormat),
                  l.standaloneMonthName(month, QLocale::LongFormat),
                  l.standaloneMonthName(month, QLocale::ShortFormat)}) {
                if (!name.isEmpty() && foldMonthName(name) == folded)
                    return month;
            }
        }
    }
    return 0;
}

// The date of the numbers read from a date part (and of the month named in it, 0 for none), in
// the order the user's short date format gives day, month and year.
std::optional<QDate> dateOfNumbers(const QList<QStringView> &numbers, int month, const QLocale &locale)
{
    const QString format = VbDate::shortDateFormat(locale);
    QList<QChar> order;
    for (const QChar field : format) {
        if ((field == u'd' || field == u'M' || field == u'y') && !order.contains(field))
            order << field;
    }
    if (order.size() != 3)
        order = {u'M', u'd', u'y'};
    if (month != 0)
        order.removeAll(u'M');
    int day = 0;
    int year = 0;
    if (numbers.size() == order.size()) {
        for (int i = 0; i < numbers.size(); ++i) {
            if (numbers[i].size() > 4)
                return std::nullopt;
            if (order[i] == u'd')
                day = numbers[i].toInt();
            else if (order[i] == u'M')
                month = numbers[i].toInt();
            else
                year = expandYear(numbers[i]);
        }
    } else if (numbers.size() == order.size() - 1) {
        // Day and month without a year: the current year.
        year = VbDate::toDate(VbDate::Now()).value_or(QDate::currentDate()).year();
        order.removeAll(u'y');
        for (int i = 0; i < numbers.size(); ++i) {
            if (numbers[i].size() > 2)
                return std::nullopt;
            (order[i] == u'd' ? day : month) = numbers[i].toInt();
        }
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 100 || year > 9999)
        return std::nullopt;
    return date;
}

// Date of a date part: numbers and at most one month name, between blanks and the separators
// "/", ".", ",", "-".
std::optional<QDate> parseDatePart(const QString &text, const QLocale &locale)
{
    QList<QStringView> numbers;
    int month = 0;
    static const QRegularExpression token(QStringLiteral("(\\d+)|([^\\d\\s/.,\\-]+)"));
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (match.hasCaptured(1)) {
            numbers << match.capturedView(1);
        } else {
            if (month != 0)
                return std::nullopt;
            month = monthOfName(match.captured(2), locale);
            if (month == 0)
                return std::nullopt;
        }
    }
    return dateOfNumbers(numbers, month, locale);
}

enum class Meridiem { None, Am, Pm };

// Strips an AM/PM marker from the end (or start) of a text.
Meridiem takeMeridiem(QString &text, bool atEnd, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    for (const auto &[marker, value] :
         {std::pair{locale.amText(), Meridiem::Am}, std::pair{locale.pmText(), Meridiem::Pm},
          std::pair{QStringLiteral("AM"), Meridiem::Am}, std::pair{QStringLiteral("PM"), Meridiem::Pm}}) {
        if (marker.isEmpty())
            continue;
        const bool found = atEnd ? trimmed.endsWith(marker, Qt::CaseInsensitive)
                                 : trimmed.startsWith(marker, Qt::CaseInsensitive);
        if (found) {
            text = atEnd ? trimmed.chopped(marker.size()) : trimmed.mid(marker.size());
            return value;
        }
    }
    return Meridiem::None;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The ASCII digits at position `at` of a text, at most `longest` of them; empty when there are
// none or more.
QStringView digitsAt(QStringView text, qsizetype at, qsizetype longest)
{
    qsizetype end = at;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    if (end == at || end - at > longest)
        return {};
    return text.sliced(at, end - at);
}

// The form dates are usually stored in: three numbers between single "/", "." or "-" and
// optionally a blank, "h:mm" or "h:mm:ss" and whatever follows it (a marker), as in
// "3/15/2027 10:30 AM" or "15.03.2027 10:30". Read directly, it gives the value the regular
// expressions of CDate give. False when the text has another form (the ISO form among them):
// CDate then reads it as a whole.
bool readPlainDate(QStringView input, const QLocale &locale, std::optional<double> &value)
{
    QList<QStringView> numbers;
    qsizetype at = 0;
    for (int i = 0; i < 3; ++i) {
        const QStringView number = digitsAt(input, at, 4);
        if (number.isEmpty())
            return false;
        numbers << number;
        at += number.size();
        if (i == 2)
            break;
        if (at >= input.size() || (input[at] != u'/' && input[at] != u'.' && input[at] != u'-'))
            return false;
        // "yyyy-" starts the ISO form.
        if (i == 0 && number.size() == 4 && input[at] == u'-')
            return false;
        ++at;
    }
    QTime time(0, 0);
    if (at < input.size()) {
        if (input[at] != u' ')
            return false;
        const qsizetype clockStart = at + 1;
        const QStringView hour = digitsAt(input, clockStart, 2);
        at = clockStart + hour.size();
        if (hour.isEmpty() || at >= input.size() || input[at] != u':')
            return false;
        const QStringView minute = digitsAt(input, at + 1, 2);
        if (minute.isEmpty())
            return false;
        at += 1 + minute.size();
        QStringView second;
        if (at < input.size() && input[at] == u':') {
            second = digitsAt(input, at + 1, 2);
            if (second.isEmpty())
                return false;
            at += 1 + second.size();
        }
        if (at < input.size() && input[at] != u' ')
            return false;
        // As CDate: a marker after the time, else one at the end of the date part, which CDate
        // then reads as a whole.
        QString after = input.sliced(at).toString();
        Meridiem meridiem = takeMeridiem(after, false, locale);
        if (!after.trimmed().isEmpty()) {
            value = std::nullopt;
            return true;
        }
        if (meridiem == Meridiem::None) {
            QString before = input.first(clockStart).toString();
            if (takeMeridiem(before, true, locale) != Meridiem::None)
                return false;
        }
        int h = hour.toInt();
        if (meridiem != Meridiem::None) {
            if (h < 1 || h > 12) {
                value = std::nullopt;
                return true;
            }
            h = h % 12 + (meridiem == Meridiem::Pm ? 12 : 0);
        }
        time = QTime(h, minute.toInt(), second.toInt());
        if (!time.isValid()) {
            value = std::nullopt;
            return true;
        }
    }
    const auto date = dateOfNumbers(numbers, 0, locale);
    value = date ? std::optional<double>(VbDate::fromDateTime(*date, time)) : std::nullopt;
    return true;
}

// What a text can be settled as without asking a locale.
enum class QuickRead { NoNumber, Number, AskLocale };

// No number format of any locale, nor the C format, nor a "&H"/"&O" literal, has an ASCII
// character outside these (digits, hex digits with the exponent letter, the radix letters,
// signs, decimal and group signs, blanks); infinite and NaN texts are no number anyway. A text of
// ASCII digits alone, with an optional minus, is the same integer in every locale.
QuickRead quickRead(QStringView text, double &value)
{
    constexpr qsizetype ExactDigits = 15;
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 128; }))
        return QuickRead::AskLocale;
    bool digitsOnly = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            continue;
        if (!(i == 0 && c == u'-' && text.size() > 1))
            digitsOnly = false;
        const bool possible = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'h' || c == u'H'
                              || c == u'o' || c == u'O' || c == u'+' || c == u'-' || c == u'.' || c == u','
                              || c == u'\'' || c == u'&' || c <= u' ';
        if (!possible)
            return QuickRead::NoNumber;
    }
    const bool negative = text.front() == u'-';
    if (!digitsOnly || text.size() - (negative ? 1 : 0) > ExactDigits)
        return QuickRead::AskLocale;
    double number = 0;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i)
        number = number * 10 + (text[i].unicode() - u'0');
    value = negative ? -number : number;
    return QuickRead::Number;
}

} // namespace

std::optional<double> ToDouble(QStringView text, const QLocale &locale)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    double quick = 0;
    switch (quickRead(trimmed, quick)) {
    case QuickRead::NoNumber:
        return std::nullopt;
    case QuickRead::Number:
        return quick;
    case QuickRead::AskLocale:
        break;
    }
    if (auto value = readNumber(locale, trimmed))
        return value;
    if (auto value = readNumber(QLocale::c(), trimmed))
        return value;
    return radixLiteral(trimmed);
}

bool IsNumeric(QStringView text, const QLocale &locale)
{
    return ToDouble(text, locale).has_value();
}

double Val(QStringView text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!isVbBlank(c))
            compact += c;
    }
    if (compact.startsWith(u'&') && compact.size() > 1) {
        const bool hex = compact[1].toUpper() == u'H';
        const auto isDigit = [hex](QChar c) {
            return hex ? isAsciiHexDigit(c) : c >= u'0' && c <= u'7';
        };
        qsizetype end = 2;
        while (end < compact.size() && isDigit(compact[end]))
            ++end;
        return radixLiteral(QStringView(compact).left(end)).value_or(0.0);
    }
    QString number;
    qsizetype i = 0;
    const auto digitsAt = [&](qsizetype &pos, QString &out) {
        const qsizetype start = pos;
        while (pos < compact.size() && compact[pos].isDigit() && compact[pos].unicode() < 128)
            out += compact[pos++];
        return pos - start;
    };
    if (i < compact.size() && (compact[i] == u'+' || compact[i] == u'-'))
        number += compact[i++];
    qsizetype mantissa = digitsAt(i, number);
    if (i < compact.size() && compact[i] == u'.') {
        number += u'.';
        ++i;
        mantissa += digitsAt(i, number);
    }
    if (mantissa == 0)
        return 0.0;
    if (i < compact.size() && QStringLiteral("eEdD").contains(compact[i])) {
        qsizetype pos = i + 1;
        QString exponent = QStringLiteral("e");
        if (pos < compact.size() && (compact[pos] == u'+' || compact[pos] == u'-'))
            exponent += compact[pos++];
        if (digitsAt(pos, exponent) > 0)
            number += exponent;
    }
    return readNumber(QLocale::c(), number).value_or(0.0);
}

std::optional<double> CDate(QStringView text, const QLocale &locale)
{
    if (std::optional<double> value; readPlainDate(text.trimmed(), locale, value))
        return value;
    const QString input = text.trimmed().toString();
    if (input.isEmpty())
        return std::nullopt;

    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    if (const auto match = iso.match(input); match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        QTime time(0, 0);
        if (match.hasCaptured(4))
            time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
        if (!date.isValid() || date.year() < 100 || !time.isValid())
            return std::nullopt;
        return VbDate::fromDateTime(date, time);
    }

    static const QRegularExpression clock(QStringLiteral("(?<!\\d)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?(?!\\d)"));
    QString datePart = input;
    QTime time(0, 0);
    if (const auto match = clock.match(input); match.hasMatch()) {
        QString before = input.left(match.capturedStart());
        QString after = input.mid(match.capturedEnd());
        Meridiem meridiem = takeMeridiem(after, false, locale);
        if (!after.trimmed().isEmpty())
            return std::nullopt;
        if (meridiem == Meridiem::None)
            meridiem = takeMeridiem(before, true, locale);
        int hour = match.captured(1).toInt();
        if (meridiem != Meridiem::None) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            hour = hour % 12 + (meridiem == Meridiem::Pm ? 12 : 0);
        }
        time = QTime(hour, match.captured(2).toInt(), match.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
        datePart = before.trimmed();
        if (datePart.isEmpty())
            return VbDate::fromDateTime(QDate(1899, 12, 30), time);
    }
    const auto date = parseDatePart(datePart, locale);
    if (!date)
        return std::nullopt;
    return VbDate::fromDateTime(*date, time);
}

bool ReadBool(QStringView text, bool fallback)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    if (const auto value = ToDouble(trimmed, QLocale::c()))
        return *value != 0.0;
    return fallback;
}

} // namespace VbConv
