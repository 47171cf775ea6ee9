#include "platform/CryptoLib.h"

#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/hash.h>
#include <botan/pwdhash.h>

#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace CryptoLib {

namespace {

const std::uint8_t *bytes(QByteArrayView view)
{
    return reinterpret_cast<const std::uint8_t *>(view.data());
}

bool validBlowfishKey(QByteArrayView key)
{
    return key.size() >= 1 && key.size() <= 56;
}

bool wholeBlocks(const QByteArray &data)
{
    return data.size() % BlowfishBlockSize == 0;
}

// Each block of CBC deciphers from itself and the cipher block before it, so a long message
// splits into ranges deciphered side by side; a range worth a thread is a megabyte or more.
qsizetype decryptRangeCount(qsizetype dataSize)
{
    constexpr qsizetype RangePerThread = 1024 * 1024;
    return std::clamp<qsizetype>(
        std::min<qsizetype>(dataSize / RangePerThread, qsizetype(std::thread::hardware_concurrency())), 1, 8);
}

// The byte offset where range `range` of `ranges` starts, on a block boundary.
qsizetype rangeStart(qsizetype dataSize, qsizetype range, qsizetype ranges)
{
    return dataSize / BlowfishBlockSize * range / ranges * BlowfishBlockSize;
}

// Runs run(range) for every range, the first on the calling thread and the others on threads of
// their own while threads can be had; the first failure found is the result.
Status runRanges(qsizetype ranges, const std::function<Status(qsizetype range)> &run)
{
    std::vector<Status> outcomes(std::size_t(ranges), Status::Ok);
    const auto runOne = [&](qsizetype range) { outcomes[std::size_t(range)] = run(range); };
    std::vector<std::thread> helpers;
    try {
        for (qsizetype range = 1; range < ranges; ++range)
            helpers.emplace_back(runOne, range);
    } catch (const std::system_error &) {
        // Without more threads the ranges left run here.
        for (qsizetype range = qsizetype(helpers.size()) + 1; range < ranges; ++range)
            runOne(range);
    }
    runOne(0);
    for (std::thread &helper : helpers)
        helper.join();
    for (const Status outcome : outcomes) {
        if (outcome != Status::Ok)
            return outcome;
    }
    return Status::Ok;
}

// Deciphers data in place, in ranges on several threads. Every range's cipher object is made and
// keyed, and the cipher block before it kept, before any byte changes, so a failure leaves the data
// as it was.
Status decryptCbcInRanges(QByteArrayView key, QByteArrayView iv, QByteArray &data)
{
    const qsizetype ranges = decryptRangeCount(data.size());
    std::vector<std::unique_ptr<Botan::Cipher_Mode>> modes;
    try {
        for (qsizetype range = 0; range < ranges; ++range) {
            const qsizetype from = rangeStart(data.size(), range, ranges);
            const QByteArrayView chain = from == 0 ? iv : QByteArrayView(data).sliced(from - BlowfishBlockSize, BlowfishBlockSize);
            modes.push_back(Botan::Cipher_Mode::create_or_throw("Blowfish/CBC/NoPadding", Botan::DECRYPTION));
            modes.back()->set_key(bytes(key), static_cast<std::size_t>(key.size()));
            modes.back()->start(bytes(chain), static_cast<std::size_t>(chain.size()));
        }
    } catch (const std::exception &) {
        return Status::Failed;
    }
    auto *buffer = reinterpret_cast<std::uint8_t *>(data.data());
    return runRanges(ranges, [&](qsizetype range) {
        const qsizetype from = rangeStart(data.size(), range, ranges);
        const auto length = static_cast<std::size_t>(rangeStart(data.size(), range + 1, ranges) - from);
        try {
            return modes[std::size_t(range)]->process(buffer + from, length) == length ? Status::Ok : Status::Failed;
        } catch (const std::exception &) {
            return Status::Failed;
        }
    });
}

} // namespace

void PrepareInBackground()
{
    QThreadPool::globalInstance()->start([] {
        try {
            // Making a keyed hash allocates secure memory: the locked pool is set up once here.
            static_cast<void>(Botan::PasswordHashFamily::create("PBKDF2(SHA-256)"));
        } catch (const std::exception &) {
            // Set up on first use instead.
        }
    });
}

QByteArray pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, std::size_t iterations, qsizetype keyLength)
{
    if (keyLength <= 0)
        return {};
    try {
        const auto family = Botan::PasswordHashFamily::create_or_throw("PBKDF2(SHA-256)");
        const auto hash = family->from_params(iterations);
        QByteArray key(keyLength, '\0');
        // Length-based: the password may hold NUL bytes (UTF-16 text).
        hash->derive_key(reinterpret_cast<std::uint8_t *>(key.data()), static_cast<std::size_t>(key.size()),
                         password.data(), static_cast<std::size_t>(password.size()), bytes(salt),
                         static_cast<std::size_t>(salt.size()));
        return key;
    } catch (const std::exception &) {
        return {};
    }
}

Status blowfishCbc(Direction direction, QByteArrayView key, QByteArrayView iv, QByteArray &data)
{
    if (!validBlowfishKey(key))
        return Status::BadKeyLength;
    if (iv.size() != BlowfishBlockSize)
        return Status::BadIvLength;
    if (!wholeBlocks(data))
        return Status::BadDataLength;
    try {
        const auto mode = Botan::Cipher_Mode::create_or_throw(
            "Blowfish/CBC/NoPadding",
            direction == Direction::Encrypt ? Botan::ENCRYPTION : Botan::DECRYPTION);
        mode->set_key(bytes(key), static_cast<std::size_t>(key.size()));
        mode->start(bytes(iv), static_cast<std::size_t>(iv.size()));
        if (data.isEmpty()) {
            // The library decides what no data means for the direction.
            Botan::secure_vector<std::uint8_t> none;
            mode->finish(none);
            return Status::Ok;
        }
        if (direction == Direction::Decrypt && decryptRangeCount(data.size()) > 1)
            return decryptCbcInRanges(key, iv, data);
        // Whole blocks without padding: the mode works on the bytes where they are.
        auto *buffer = reinterpret_cast<std::uint8_t *>(data.data());
        if (mode->process(buffer, static_cast<std::size_t>(data.size())) != static_cast<std::size_t>(data.size()))
            return Status::Failed;
        return Status::Ok;
    } catch (const std::exception &) {
        return Status::Failed;
    }
}

namespace {

// Deciphers data[from, to) of a CBC message whose block before `from` (or the IV) is `chain`,
// piece by piece, as blowfishCbcDecryptPieces hands them on.
Status decryptRange(QByteArrayView key, QByteArrayView chain, QByteArrayView data, qsizetype from, qsizetype to,
                    const std::function<bool(qsizetype offset, QByteArrayView piece)> &take)
{
    // Small enough to stay in the cache between deciphering and reading.
    constexpr qsizetype PieceSize = 32 * 1024;
    try {
        const auto mode = Botan::Cipher_Mode::create_or_throw("Blowfish/CBC/NoPadding", Botan::DECRYPTION);
        mode->set_key(bytes(key), static_cast<std::size_t>(key.size()));
        mode->start(bytes(chain), static_cast<std::size_t>(chain.size()));
        Botan::secure_vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(PieceSize, to - from)));
        for (qsizetype offset = from; offset < to; offset += PieceSize) {
            const auto length = static_cast<std::size_t>(std::min(PieceSize, to - offset));
            std::copy_n(bytes(data) + offset, length, piece.begin());
            // CBC keeps the last cipher block between calls, so the pieces chain as one message.
            if (mode->process(piece.data(), length) != length)
                return Status::Failed;
            if (!take(offset, QByteArrayView(reinterpret_cast<const char *>(piece.data()), qsizetype(length))))
                return Status::Failed;
        }
        return Status::Ok;
    } catch (const std::exception &) {
        return Status::Failed;
    }
}

} // namespace

Status blowfishCbcDecryptPieces(QByteArrayView key, QByteArrayView iv, QByteArrayView data,
                                const std::function<bool(qsizetype offset, QByteArrayView piece)> &take)
{
    if (!validBlowfishKey(key))
        return Status::BadKeyLength;
    if (iv.size() != BlowfishBlockSize)
        return Status::BadIvLength;
    if (data.size() % BlowfishBlockSize != 0)
        return Status::BadDataLength;
    const qsizetype ranges = decryptRangeCount(data.size());
    return runRanges(ranges, [&](qsizetype range) {
        const qsizetype from = rangeStart(data.size(), range, ranges);
        const qsizetype to = rangeStart(data.size(), range + 1, ranges);
        const QByteArrayView chain = from == 0 ? iv : data.sliced(from - BlowfishBlockSize, BlowfishBlockSize);
        return decryptRange(key, chain, data, from, to, take);
    });
}

Status blowfishEcbDecrypt(QByteArrayView key, QByteArray &data)
{
    if (!validBlowfishKey(key))
        return Status::BadKeyLength;
    if (!wholeBlocks(data))
        return Status::BadDataLength;
    try {
        // Botan 2 has no ECB mode object; the raw block cipher is ECB.
        const auto cipher = Botan::BlockCipher::create_or_throw("Blowfish");
        cipher->set_key(bytes(key), static_cast<std::size_t>(key.size()));
        if (data.isEmpty())
            return Status::Ok;
        auto *buffer = reinterpret_cast<std::uint8_t *>(data.data());
        cipher->decrypt_n(buffer, buffer, static_cast<std::size_t>(data.size()) / BlowfishBlockSize);
        return Status::Ok;
    } catch (const std::exception &) {
        return Status::Failed;
    }
}

QByteArray md5(QByteArrayView message)
{
    const auto hash = Botan::HashFunction::create_or_throw("MD5");
    hash->update(bytes(message), static_cast<std::size_t>(message.size()));
    const auto digest = hash->final();
    return QByteArray(reinterpret_cast<const char *>(digest.data()), static_cast<qsizetype>(digest.size()));
}

} // namespace CryptoLib
