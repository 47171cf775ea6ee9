#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// The "ANSI" code page: the single-byte Windows code page that passwords, checksums and
// clipboard text are converted to where the file formats expect bytes. It is chosen once
// from the locale the way Windows chooses it, or forced with KORVANLET_ANSI_CODEPAGE.
namespace Ansi {

// Windows code page number in use (1250..1257).
[[nodiscard]] int codePage();

// Chooses the code page for a locale name such as "ru_RU.UTF-8"; 1252 when nothing matches.
[[nodiscard]] int codePageForLocale(QStringView localeName);

// Forces the code page (tests); 0 returns to the one chosen from the environment.
void setCodePage(int codePage);

// Text to code-page bytes; characters the code page lacks become '?'.
[[nodiscard]] QByteArray toAnsi(QStringView text);

// Code-page bytes to text; bytes without a character become U+FFFD.
[[nodiscard]] QString fromAnsi(QByteArrayView bytes);

// Code-page byte value of one character (63, '?', when it has none).
[[nodiscard]] int ansiCode(QChar ch);

} // namespace Ansi
