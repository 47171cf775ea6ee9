#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

// Total conversions of text to numbers, dates and Booleans with the runtime's rules. None of
// them throws; a text that does not convert gives no value (or the stated fallback).
namespace VbConv {

// The number a text reads as: blanks around it ignored, the user's number format first, then
// the C format ("12.5"), then "&H" hexadecimal and "&O" octal. Infinite and NaN texts are no number.
[[nodiscard]] std::optional<double> ToDouble(QStringView text, const QLocale &locale = QLocale());

// True when ToDouble gives a number.
[[nodiscard]] bool IsNumeric(QStringView text, const QLocale &locale = QLocale());

// The number at the start of a text: blanks, TABs and line feeds anywhere are skipped, a sign,
// digits, one "." and an exponent are read up to the first other character; "&H"/"&O" prefixes
// read hexadecimal/octal. 0 when nothing reads as a number. Always "." as decimal point.
[[nodiscard]] double Val(QStringView text);

// Date and time of a text in the user's date format (numeric, or with month names) or in ISO form
// ("2024-01-15", "2024-01-15T13:45:00", "2024-01-15 13:45"); a date alone is midnight, a time alone
// is day 0. Two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999. No value when it is no date.
[[nodiscard]] std::optional<double> CDate(QStringView text, const QLocale &locale = QLocale());

// A settings value as a Boolean: "True"/"False" in any case, or a number (non-zero is True);
// anything else gives the fallback.
[[nodiscard]] bool ReadBool(QStringView text, bool fallback = false);

} // namespace VbConv
