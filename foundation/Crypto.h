#pragma once

#include "foundation/api_paths.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Password-based Blowfish encryption of bytes, texts and files, in two cipher formats.
// The current ("new") format derives the key with PBKDF2 and enciphers in CBC mode with a fixed
// salt and IV; every encryption writes it. The older format (MD5 key chain, ECB mode) is only
// read, so that files of earlier versions still open. Cipher texts carry no header: the caller
// knows which format to ask for. A wrong password is not detected here (decryption succeeds and
// yields meaningless bytes); callers recognise it by the content.
namespace Crypto {

// How an encryption ended. A refusal (empty data, an empty password, a key too short) is no
// error; a failure of the cipher library carries its message for the user ("CryptoAPI Error: "
// and the library's status), which the layer that talks to the user shows.
struct EncryptResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

// Length of every derived key in bytes.
inline constexpr qsizetype KeyLength = 56;

// The program's fixed pass phrase (a build setting).
[[nodiscard]] QString BuiltInPassPhrase();

// Text as its UTF-16LE code units, two bytes per character, and back (a trailing odd byte is
// dropped).
[[nodiscard]] QByteArray utf16leBytes(QStringView text);
[[nodiscard]] QString textFromUtf16le(QByteArrayView bytes);

// Pads and encrypts data in place in the new format. Not ok (data untouched) for empty data, an
// empty password or a failure of the cipher library.
[[nodiscard]] EncryptResult EncryptBytes(QByteArray &data, const QString &password);

// Decrypts data in place in the given format and removes the padding. False (data untouched)
// for empty data, a length that is not a multiple of 8, or an empty password in the new format.
[[nodiscard]] bool DecryptBytes(QByteArray &data, const QString &password, bool newFormat);

// Fills key with the 56 key bytes of the password in the given format. False (key emptied) for
// an empty password in the new format.
[[nodiscard]] bool DeriveKey(const QString &password, QByteArray &key, bool newFormat);

// Pads and enciphers data in place in the new format, then checks that the cipher text reads
// back. Not ok, data untouched, for a key of fewer than 4 bytes, empty data, a library failure or
// a failed check; the last two carry the library's status in their error.
[[nodiscard]] EncryptResult BlowfishEncrypt(const QByteArray &key, QByteArray &data);

// Deciphers data in place and removes the padding. False, data untouched, for a key of fewer
// than 4 bytes, empty data or a length that is not a multiple of 8.
[[nodiscard]] bool BlowfishDecrypt(const QByteArray &key, QByteArray &data, bool newFormat);

// Text encrypted in the new format as hexadecimal text; "" for an empty text or when
// encryption fails. error receives the message of a failure of the cipher library ("" when there
// was none); the form without it is for callers that have nobody to tell.
[[nodiscard]] QString EncryptToHex(const QString &text, const QString &password, QString &error);
[[nodiscard]] QString EncryptToHex(const QString &text, const QString &password);

// Hexadecimal text decrypted in the given format; "" when the hex text is malformed or
// decryption fails.
[[nodiscard]] QString DecryptFromHex(const QString &hex, const QString &password, bool newFormat);

// Second entry points, exactly EncryptToHex and DecryptFromHex.
[[nodiscard]] QString EncryptToHexAlt(const QString &text, const QString &password);
[[nodiscard]] QString DecryptFromHexAlt(const QString &hex, const QString &password, bool newFormat);

// Encrypts data in place (when not empty) and replaces the file at path with it through a
// temporary file, mode 0600. On failure the old file stays as it was and nothing unencrypted
// is written; a failure of the cipher library leaves its message in the result's cipherError.
[[nodiscard]] api::WriteResult EncryptToFile(QByteArray &data, const QString &password, const QString &path);

// Reads the whole file into data and decrypts it in place. False when the file cannot be read,
// is empty or larger than api::MaxProgramFileBytes (data as it was), or when decryption fails
// (data holds the file's bytes).
[[nodiscard]] bool DecryptFromFile(QByteArray &data, const QString &password, const QString &path,
                                   bool newFormat);

// Each byte as two upper-case hexadecimal digits, first byte first.
[[nodiscard]] QString BytesToHex(QByteArrayView data);

// Reads hexadecimal digits of either case into data. False, data emptied, for an odd length or
// a character that is not a hexadecimal digit.
[[nodiscard]] bool HexToBytes(QStringView hex, QByteArray &data);

// MD5 of the text's ANSI bytes as 32 upper-case hexadecimal digits.
[[nodiscard]] QString MD5Hex(const QString &text);

// A random password of length characters from "0-9A-Za-z"; "" for a length of 0 or less.
[[nodiscard]] QString GeneratePassword(int length);

// Strength score of a password in bits (0 or more), from the character classes of its ANSI
// codes and its distinct and repeated characters.
[[nodiscard]] int PasswordStrength(const QString &text);

// The strength a master password needs while short passwords are disallowed.
inline constexpr int MinimumPasswordStrength = 64;

} // namespace Crypto
