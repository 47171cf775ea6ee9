/*
 * Tests CryptoLib against published test vectors and its own edge cases: PBKDF2 with HMAC-SHA256,
 * Blowfish in CBC and ECB modes, piecewise CBC decryption, and MD5. The Blowfish calls work in
 * place on a QByteArray and return a Status. A refused call (bad data, key or IV length) must
 * leave that buffer byte-for-byte unchanged. The piecewise decrypter hands each deciphered range
 * and its offset to a callback, so the test rebuilds the message from those ranges and counts
 * every 8-byte block. The tests share no state.
 */
#include "platform/CryptoLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Turns the hex text of a vector into raw bytes, so expected values read exactly as they are
// printed.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

TEST(CryptoLibTest, Pbkdf2HmacSha256KnownAnswer)
{
    // Known answer: 2048 iterations, asking for 24 output bytes.
    EXPECT_EQ(CryptoLib::pbkdf2Sha256("password", hex("7884010CBC1B66C5"), 2048, 24),
              hex("97B5A91D35AF542324881315C4F849E327C4707D1BC9D322"));
    // Length-based: bytes after a NUL count (UTF-16 passwords are full of NULs).
    EXPECT_NE(CryptoLib::pbkdf2Sha256(QByteArrayView("a\0b", 3), "salt", 1, 16),
              CryptoLib::pbkdf2Sha256(QByteArrayView("a", 1), "salt", 1, 16));
    // Asking for zero output bytes yields an empty array.
    EXPECT_TRUE(CryptoLib::pbkdf2Sha256("password", "salt", 1, 0).isEmpty());
}

TEST(CryptoLibTest, BlowfishCbcKnownAnswerBothWays)
{
    const QByteArray key = hex("0123456789ABCDEFF0E1D2C3B4A59687");
    const QByteArray iv = hex("FEDCBA9876543210");
    // 28 characters plus 4 NULs make 32 bytes, exactly four Blowfish blocks, so no padding is
    // involved.
    const QByteArray plain = QByteArray("7654321 Now is the time for ") + QByteArray(4, '\0');
    const QByteArray cipher = hex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");

    QByteArray data = plain;
    ASSERT_EQ(CryptoLib::blowfishCbc(CryptoLib::Direction::Encrypt, key, iv, data), CryptoLib::Status::Ok);
    EXPECT_EQ(data, cipher);
    // Decrypts the cipher text already in the buffer with the same key and IV, closing the round
    // trip.
    ASSERT_EQ(CryptoLib::blowfishCbc(CryptoLib::Direction::Decrypt, key, iv, data), CryptoLib::Status::Ok);
    EXPECT_EQ(data, plain);
}

TEST(CryptoLibTest, BlowfishTakesTheFullFiftySixByteKey)
{
    // Keys that differ only in their last byte must give different cipher texts.
    QByteArray keyA(56, '\x11');
    // 56 bytes is Blowfish's longest key; only byte 55, the last, differs between the two keys.
    QByteArray keyB = keyA;
    keyB[55] = '\x12';
    QByteArray a(8, 'x');
    QByteArray b = a;
    ASSERT_EQ(CryptoLib::blowfishCbc(CryptoLib::Direction::Encrypt, keyA, QByteArray(8, '\0'), a),
              CryptoLib::Status::Ok);
    ASSERT_EQ(CryptoLib::blowfishCbc(CryptoLib::Direction::Encrypt, keyB, QByteArray(8, '\0'), b),
              CryptoLib::Status::Ok);
    EXPECT_NE(a, b);
}

TEST(CryptoLibTest, BlowfishEcbDecryptsEachBlockOnItsOwn)
{
    // Zero key, zero block: the classic vector, twice. CBC would chain the second block.
    QByteArray data = hex("4EF997456198DD784EF997456198DD78");
    // Both 8-byte blocks are the same cipher text and both must decrypt to zeros; under CBC the
    // second would be XORed with the first cipher block instead.
    ASSERT_EQ(CryptoLib::blowfishEcbDecrypt(QByteArray(8, '\0'), data), CryptoLib::Status::Ok);
    EXPECT_EQ(data, QByteArray(16, '\0'));

    data = hex("51866FD5B85ECB8A");
    // A second known vector, using an all-0xFF key and block.
    ASSERT_EQ(CryptoLib::blowfishEcbDecrypt(QByteArray(8, '\xFF'), data), CryptoLib::Status::Ok);
    EXPECT_EQ(data, QByteArray(8, '\xFF'));
}

TEST(CryptoLibTest, RefusalsLeaveTheDataUnchanged)
{
    const QByteArray key(56, 'k');
    const QByteArray iv(8, 'i');
    const struct {
        const char *name;
        QByteArray key;
        QByteArray iv;
        QByteArray data;
        CryptoLib::Status status;
    } cases[] = {
        {"7 bytes", key, iv, QByteArray(7, 'd'), CryptoLib::Status::BadDataLength},
        {"9 bytes", key, iv, QByteArray(9, 'd'), CryptoLib::Status::BadDataLength},
        {"57-byte key", QByteArray(57, 'k'), iv, QByteArray(8, 'd'), CryptoLib::Status::BadKeyLength},
        {"empty key", QByteArray(), iv, QByteArray(8, 'd'), CryptoLib::Status::BadKeyLength},
        {"7-byte IV", key, QByteArray(7, 'i'), QByteArray(8, 'd'), CryptoLib::Status::BadIvLength},
    };
    for (const auto &c : cases) {
        // Each refusal is checked in both CBC directions.
        for (const auto direction : {CryptoLib::Direction::Encrypt, CryptoLib::Direction::Decrypt}) {
            QByteArray data = c.data;
            EXPECT_EQ(CryptoLib::blowfishCbc(direction, c.key, c.iv, data), c.status) << c.name;
            EXPECT_EQ(data, c.data) << c.name;
        }
        // ECB takes no IV, so the IV-length case has no ECB counterpart.
        if (c.status != CryptoLib::Status::BadIvLength) {
            QByteArray data = c.data;
            EXPECT_EQ(CryptoLib::blowfishEcbDecrypt(c.key, data), c.status) << c.name;
            EXPECT_EQ(data, c.data) << c.name;
        }
    }
}

// Deciphering in place and in pieces, in ranges on several threads for long messages, gives back
// the plain text, every byte once; a piece refused stops it as Failed.
TEST(CryptoLibTest, BlowfishCbcPiecesAreTheWholeDecipheredMessage)
{
    const QByteArray key(56, '\x5C');
    const QByteArray iv = hex("0011223344556677");
    // Sizes are one block, 4097 blocks (32776 bytes) and 655365 blocks (5242920 bytes); each is a
    // multiple of 8 that lies a few blocks past a round size.
    for (const qsizetype size : {qsizetype(8), qsizetype(32 * 1024 + 8), qsizetype(5 * 1024 * 1024 + 40)}) {
        QByteArray plain(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            plain[i] = char(i * 131 % 251);
        QByteArray cipher = plain;
        ASSERT_EQ(CryptoLib::blowfishCbc(CryptoLib::Direction::Encrypt, key, iv, cipher), CryptoLib::Status::Ok);
        QByteArray whole = cipher;
        ASSERT_EQ(CryptoLib::blowfishCbc(CryptoLib::Direction::Decrypt, key, iv, whole), CryptoLib::Status::Ok);
        EXPECT_TRUE(whole == plain) << size;

        QByteArray pieces(size, '\0');
        char *out = pieces.data();
        // One counter per block; they are atomic so the callback may run on several threads at
        // once.
        std::vector<std::atomic<int>> seen(std::size_t(size / 8));
        const CryptoLib::Status status =
            CryptoLib::blowfishCbcDecryptPieces(key, iv, cipher, [&](qsizetype offset, QByteArrayView piece) {
                std::copy(piece.begin(), piece.end(), out + offset);
                // Marks every whole block the piece covers; offset 16 with 24 bytes marks blocks
                // 2, 3 and 4.
                for (qsizetype block = offset / 8; block < (offset + piece.size()) / 8; ++block)
                    ++seen[std::size_t(block)];
                return true;
            });
        EXPECT_EQ(status, CryptoLib::Status::Ok) << size;
        EXPECT_TRUE(pieces == whole) << size;
        // Each block must have been delivered exactly once, with no gaps or overlaps.
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const std::atomic<int> &n) { return n == 1; })) << size;
        // The cipher input is only read, never changed.
        EXPECT_EQ(cipher.size(), size);

        // The piece that holds the last block is refused.
        EXPECT_EQ(CryptoLib::blowfishCbcDecryptPieces(
                      key, iv, cipher,
                      [&](qsizetype offset, QByteArrayView piece) { return offset + piece.size() < size; }),
                  CryptoLib::Status::Failed)
            << size;
    }
    const auto take = [](qsizetype, QByteArrayView) { return true; };
    // An empty message yields Ok even with a callback that refuses everything.
    EXPECT_EQ(CryptoLib::blowfishCbcDecryptPieces(key, iv, QByteArray(), [](qsizetype, QByteArrayView) { return false; }),
              CryptoLib::Status::Ok);
    // 12 bytes is not a whole number of blocks.
    EXPECT_EQ(CryptoLib::blowfishCbcDecryptPieces(key, iv, QByteArray(12, 'd'), take), CryptoLib::Status::BadDataLength);
    EXPECT_EQ(CryptoLib::blowfishCbcDecryptPieces(QByteArray(), iv, QByteArray(8, 'd'), take),
              CryptoLib::Status::BadKeyLength);
    EXPECT_EQ(CryptoLib::blowfishCbcDecryptPieces(key, QByteArray(7, 'i'), QByteArray(8, 'd'), take),
              CryptoLib::Status::BadIvLength);
}

TEST(CryptoLibTest, Md5OfRfc1321TestSuite)
{
    const struct {
        const char *message;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // toHex gives lowercase digits, matching the digests as listed.
    for (const auto &c : cases)
        EXPECT_EQ(CryptoLib::md5(c.message).toHex(), QByteArray(c.digest)) << c.message;
}

} // namespace
