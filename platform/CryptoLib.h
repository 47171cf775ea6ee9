#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <functional>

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

// Blowfish in CBC mode without padding, in place. A long message is deciphered in ranges on
// several threads at once. On any failure data is left unchanged.
[[nodiscard]] Status blowfishCbc(Direction direction, QByteArrayView key, QByteArrayView iv, QByteArray &data);

// Deciphers data (Blowfish-CBC, whole blocks) piece by piece into small buffers of its own and
// hands each piece with its offset to `take`, which returns false to stop (the result is then
// Failed). The data stays as it is: a check of cipher text needs no copy of its size. A long
// message is deciphered in ranges on several threads at once: `take` must be safe to call from
// them together, and pieces of different ranges come in no set order.
[[nodiscard]] Status blowfishCbcDecryptPieces(QByteArrayView key, QByteArrayView iv, QByteArrayView data,
                                              const std::function<bool(qsizetype offset, QByteArrayView piece)> &take);

// Blowfish in ECB mode (each block on its own), decryption only, in place. On any failure data is
// left unchanged.
[[nodiscard]] Status blowfishEcbDecrypt(QByteArrayView key, QByteArray &data);

// Sets up, on a thread of the global pool, what the library builds on its first use (its pool of
// locked memory for keys, a few milliseconds), so that it does not fall into the first unlock.
// Safe to call at any time; the first cipher call waits for it if it is still running.
void PrepareInBackground();

// The 16 bytes of the MD5 digest.
[[nodiscard]] QByteArray md5(QByteArrayView message);

} // namespace CryptoLib
