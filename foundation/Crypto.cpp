#include "foundation/Crypto.h"

#include "BuildSettings.h"
#include "foundation/Ansi.h"
#include "foundation/api_paths.h"
#include "platform/CryptoLib.h"

#include <QtEndian>

#include <algorithm>
#include <string_view>
#include <utility>

namespace Crypto {

namespace {

constexpr std::size_t KdfIterations = 1024;
constexpr qsizetype Md5HexLength = 32;
constexpr qsizetype MinimumKeyLength = 4;
// Longest padding is one whole block; the bytes looked at when removing it reach one further.
constexpr qsizetype PaddingScanLength = CryptoLib::BlowfishBlockSize + 1;

constexpr bool isHexOfLength(std::string_view text, std::size_t byteCount)
{
    if (text.size() != 2 * byteCount)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

constexpr bool isPrintableAscii(std::string_view text)
{
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

static_assert(isHexOfLength(BuildSettings::CipherSaltHex, 8), "the cipher salt must be 8 bytes as hex");
static_assert(isHexOfLength(BuildSettings::CipherIvHex, 8), "the cipher IV must be 8 bytes as hex");
static_assert(std::string_view(BuildSettings::BuiltInPassPhrase).size() == 28
                  && isPrintableAscii(BuildSettings::BuiltInPassPhrase),
              "the built-in pass phrase must be 28 printable ASCII characters");

// The salt and IV are build settings whose form is checked above, so decoding cannot fail.
QByteArray settingBytes(const char *hex)
{
    QByteArray bytes;
    const bool decoded = HexToBytes(QString::fromLatin1(hex), bytes);
    Q_ASSERT(decoded);
    return bytes;
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// 0x01, then zeros up to the next multiple of the block size above the length.
void pad(QByteArray &data)
{
    data.append('\x01');
    const qsizetype rest = data.size() % CryptoLib::BlowfishBlockSize;
    if (rest != 0)
        data.append(CryptoLib::BlowfishBlockSize - rest, '\0');
}

// Cuts before the last non-zero byte among the last few; the cut byte is not checked to be 0x01,
// so the cipher format stays exactly as files were written.
void unpad(QByteArray &data)
{
    const qsizetype stop = qMax<qsizetype>(0, data.size() - PaddingScanLength);
    for (qsizetype i = data.size() - 1; i >= stop; --i) {
        if (data.at(i) != '\0') {
            data.truncate(i);
            return;
        }
    }
}

// The one message of the cryptography, for the layer that tells the user: the library's status.
EncryptResult cipherFailure(CryptoLib::Status status)
{
    return {false, QStringLiteral("CryptoAPI Error: ") + QString::number(static_cast<int>(status))};
}

} // namespace

QString BuiltInPassPhrase()
{
    return QString::fromLatin1(BuildSettings::BuiltInPassPhrase);
}

QByteArray utf16leBytes(QStringView text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

QString textFromUtf16le(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
    return text;
}

bool DeriveKey(const QString &password, QByteArray &key, bool newFormat)
{
    key.clear();
    if (newFormat) {
        if (password.isEmpty())
            return false;
        const auto derive = [](const QString &text) {
            return CryptoLib::pbkdf2Sha256(utf16leBytes(text), settingBytes(BuildSettings::CipherSaltHex),
                                           KdfIterations, KeyLength);
        };
        // The built-in pass phrase never changes: its key is derived once per process.
        static const QByteArray builtInKey = derive(BuiltInPassPhrase());
        key = password == BuiltInPassPhrase() && builtInKey.size() == KeyLength ? builtInKey : derive(password);
        return key.size() == KeyLength;
    }
    // Chained upper-case MD5 digests of the password followed by the previous digest, as many as
    // the key needs, read as hex.
    QString digest;
    QString chain;
    for (qsizetype step = 0; step < KeyLength * 2 / Md5HexLength + 1; ++step) {
        digest = MD5Hex(password + digest);
        chain = (chain + digest).left(KeyLength * 2);
    }
    return HexToBytes(chain, key);
}

EncryptResult BlowfishEncrypt(const QByteArray &key, QByteArray &data)
{
    if (key.size() < MinimumKeyLength || data.isEmpty())
        return {};
    // One copy of the data: padded, then enciphered where it is.
    QByteArray cipher;
    cipher.reserve(data.size() + CryptoLib::BlowfishBlockSize);
    cipher.append(data);
    pad(cipher);
    const QByteArray iv = settingBytes(BuildSettings::CipherIvHex);
    CryptoLib::Status status = CryptoLib::blowfishCbc(CryptoLib::Direction::Encrypt, key, iv, cipher);
    if (status == CryptoLib::Status::Ok) {
        // Read the cipher text back before it replaces the data: each deciphered piece must be
        // the data, then the padding (0x01 and zeros).
        const QByteArrayView plain(data);
        status = CryptoLib::blowfishCbcDecryptPieces(key, iv, cipher, [&](qsizetype offset, QByteArrayView piece) {
            const qsizetype fromData = std::clamp<qsizetype>(plain.size() - offset, 0, piece.size());
            if (fromData > 0 && piece.first(fromData) != plain.sliced(offset, fromData))
                return false;
            for (qsizetype i = fromData; i < piece.size(); ++i) {
                if (piece[i] != (offset + i == plain.size() ? '\x01' : '\0'))
                    return false;
            }
            return true;
        });
    }
    if (status != CryptoLib::Status::Ok)
        return cipherFailure(status);
    data = cipher;
    return {true, QString()};
}

bool BlowfishDecrypt(const QByteArray &key, QByteArray &data, bool newFormat)
{
    if (key.size() < MinimumKeyLength || data.isEmpty())
        return false;
    // In place: the library leaves the data as it was when it refuses.
    const CryptoLib::Status status =
        newFormat ? CryptoLib::blowfishCbc(CryptoLib::Direction::Decrypt, key,
                                           settingBytes(BuildSettings::CipherIvHex), data)
                  : CryptoLib::blowfishEcbDecrypt(key, data);
    if (status != CryptoLib::Status::Ok)
        return false;
    unpad(data);
    return true;
}

EncryptResult EncryptBytes(QByteArray &data, const QString &password)
{
    QByteArray key;
    if (!DeriveKey(password, key, true))
        return {};
    return BlowfishEncrypt(key, data);
}

bool DecryptBytes(QByteArray &data, const QString &password, bool newFormat)
{
    QByteArray key;
    return DeriveKey(password, key, newFormat) && BlowfishDecrypt(key, data, newFormat);
}

QString EncryptToHex(const QString &text, const QString &password, QString &error)
{
    QByteArray bytes = utf16leBytes(text);
    const EncryptResult encrypted = EncryptBytes(bytes, password);
    error = encrypted.error;
    if (!encrypted)
        return {};
    return BytesToHex(bytes);
}

QString EncryptToHex(const QString &text, const QString &password)
{
    QString error;
    return EncryptToHex(text, password, error);
}

QString DecryptFromHex(const QString &hex, const QString &password, bool newFormat)
{
    QByteArray bytes;
    if (!HexToBytes(hex, bytes) || !DecryptBytes(bytes, password, newFormat))
        return {};
    return textFromUtf16le(bytes);
}

QString EncryptToHexAlt(const QString &text, const QString &password)
{
    return EncryptToHex(text, password);
}

QString DecryptFromHexAlt(const QString &hex, const QString &password, bool newFormat)
{
    return DecryptFromHex(hex, password, newFormat);
}

api::WriteResult EncryptToFile(QByteArray &data, const QString &password, const QString &path)
{
    if (!data.isEmpty()) {
        const EncryptResult encrypted = EncryptBytes(data, password);
        if (!encrypted) {
            api::WriteResult failed;
            failed.cipherError = encrypted.error;
            return failed;
        }
    }
    return api::WriteFileSafely(path, data);
}

bool DecryptFromFile(QByteArray &data, const QString &password, const QString &path, bool newFormat)
{
    std::optional<QByteArray> contents = api::ReadBoundedFile(path, api::MaxProgramFileBytes);
    if (!contents || contents->isEmpty())
        return false;
    data = std::move(*contents);
    return DecryptBytes(data, password, newFormat);
}

QString BytesToHex(QByteArrayView data)
{
    return QString::fromLatin1(data.toByteArray().toHex().toUpper());
}

bool HexToBytes(QStringView hex, QByteArray &data)
{
    data.clear();
    if (hex.size() % 2 != 0)
        return false;
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = hexDigitValue(hex[2 * i]);
        const int low = hexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    data = std::move(bytes);
    return true;
}

QString MD5Hex(const QString &text)
{
    return QString::fromLatin1(CryptoLib::md5(Ansi::toAnsi(text)).toHex().toUpper());
}

} // namespace Crypto
