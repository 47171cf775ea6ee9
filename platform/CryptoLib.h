#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

// The cryptographic primitives the program builds its cipher formats from, over Botan.
// Every call is self-contained: nothing is cached between calls.
namespace CryptoLib {

// Outcome of a cipher call; the number is what the error report shows.
enum class Status : int {
    Ok = 0,
    BadKeyLength = 1,  // Blowfish takes 1 to 56 key bytes
    BadDataLength = 2, // not a whole number of 8-byte blocks
    BadIvLength = 3,   // the IV is one block
    Failed = 4,        // the library refused the operation
};

enum class Direction { Encrypt, Decrypt };

inline constexpr qsizetype BlowfishBlockSize = 8;

// PBKDF2 with HMAC-SHA-256; empty when the library refuses the parameters.
[[nodiscard]] QByteArray pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, std::size_t iterations,
                                      qsizetype keyLength);

// Blowfish in CBC mode without padding, in place. On any failure data is left unchanged.
[[nodiscard]] Status blowfishCbc(Direction direction, QByteArrayView key, QByteArrayView iv, QByteArray &data);

// Blowfish in ECB mode (each block on its own), decryption only, in place. On any failure data is
// left unchanged.
[[nodiscard]] Status blowfishEcbDecrypt(QByteArrayView key, QByteArray &data);

// The 16 bytes of the MD5 digest.
[[nodiscard]] QByteArray md5(QByteArrayView message);

} // namespace CryptoLib
