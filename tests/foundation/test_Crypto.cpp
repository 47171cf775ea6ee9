/*
 * Tests that Crypto encrypts, decrypts and pads byte arrays, hex text and files with Blowfish,
 * turning a pass phrase into a key in a new or an old format. Each test sets the ANSI code page
 * first, because old-format keys and MD5Hex work on the password's ANSI bytes. Fixed cipher texts
 * and keys pin the byte layout that stored files rely on. The file tests check that a failed write
 * leaves the old file in place. Library failures come back as error text, with no message box.
 */
#include "foundation/Crypto.h"

#include "BuildSettings.h"
#include "common/FakeDesktop.h"
#include "foundation/Ansi.h"
#include "platform/CryptoLib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Turns a literal hex digit string into the bytes that the expected keys and cipher texts are
// compared against.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// Every Crypto test starts under code page 1252, so results do not depend on the machine's ANSI
// page; TearDown sets page 0 again so no later test inherits it.
class CryptoTest : public ::testing::Test {
protected:
    void SetUp() override { Ansi::setCodePage(1252); }
    void TearDown() override { Ansi::setCodePage(0); }
};

// The pass phrase, salt and IV key every file the program has written: these bytes must never
// change.
TEST_F(CryptoTest, GoldenCipherTextOfTheBuiltInSettings)
{
    EXPECT_EQ(Crypto::BuiltInPassPhrase().size(), 28);
    QByteArray key;
    // The last argument picks the new key format; OldFormatKeyChain passes false for the old one.
    ASSERT_TRUE(Crypto::DeriveKey(Crypto::BuiltInPassPhrase(), key, true));
    EXPECT_EQ(key, hex("83EB37EE86FA556E13D746A93B4783EAB30BBDA1A08C135A2A0889FCA82AC67B"
                       "E838700398AAE2AE66E870C884249CB3CDCE0622D2817138"));
    const QString golden = QStringLiteral(
        "7F53994E94FDFE0E3A6279CD8A15B381B6C8395F64EBAE6A02B78FDCD8DFF04CFE32365846DA9A878635A0B679D7AF5E"
        "02CC8273D44E9FFEA74B5DF753FEA0EF");
    const QString text = QStringLiteral("database=/home/user/notes.kvl");
    // The 29 characters make 58 UTF-16LE bytes, and at least one padding byte rounds that up to 64
    // bytes, which gives the 128 hex digits of golden.
    EXPECT_EQ(Crypto::EncryptToHex(text, Crypto::BuiltInPassPhrase()), golden);
    EXPECT_EQ(Crypto::DecryptFromHex(golden, Crypto::BuiltInPassPhrase(), true), text);
}

TEST_F(CryptoTest, PaddingSizesAndRoundTrip)
{
    const struct {
        qsizetype plain;
        qsizetype cipher;
    } cases[] = {{1, 8}, {7, 8}, {8, 16}, {9, 16}, {15, 16}, {16, 24},
                 // The check after encrypting reads long data back in pieces and on several threads.
                 {32 * 1024, 32 * 1024 + 8}, {3 * 1024 * 1024 + 5, 3 * 1024 * 1024 + 8}};
    // The expected sizes add at least one padding byte and round up to a whole 8-byte block: 7
    // bytes become 8, 8 become 16, and 3 MiB + 5 becomes 3 MiB + 8.
    for (const auto &c : cases) {
        QByteArray plain(c.plain, '\0');
        for (qsizetype i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<char>(i * 37 + 1);
        // Zero bytes at the end of the plain data must survive the padding.
        plain[plain.size() - 1] = '\0';
        QByteArray data = plain;
        ASSERT_TRUE(Crypto::EncryptBytes(data, QStringLiteral("secret"))) << c.plain;
        EXPECT_EQ(data.size(), c.cipher) << c.plain;
        // Checks that the leading bytes were really changed, not just padded.
        EXPECT_NE(data.left(plain.size()), plain) << c.plain;
        ASSERT_TRUE(Crypto::DecryptBytes(data, QStringLiteral("secret"), true)) << c.plain;
        EXPECT_EQ(data, plain) << c.plain;
    }

    QByteArray empty;
    // Empty input is refused rather than encrypted to a block of padding alone, and the array
    // stays empty.
    EXPECT_FALSE(Crypto::EncryptBytes(empty, QStringLiteral("secret")));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(Crypto::DecryptBytes(empty, QStringLiteral("secret"), true));
    EXPECT_EQ(Crypto::EncryptToHex(QString(), QStringLiteral("secret")), QString());
}

TEST_F(CryptoTest, WrongPasswordDecryptsToGarbageWithoutNotice)
{
    const QByteArray plain = Crypto::utf16leBytes(u"the magic text");
    QByteArray data = plain;
    ASSERT_TRUE(Crypto::EncryptBytes(data, QStringLiteral("right")));
    // Decryption has no integrity check: a wrong password still returns true and simply yields
    // other bytes.
    EXPECT_TRUE(Crypto::DecryptBytes(data, QStringLiteral("wrong"), true));
    EXPECT_NE(data, plain);
}

TEST_F(CryptoTest, RefusalsLeaveTheDataUntouched)
{
    const struct {
        const char *name;
        QByteArray data;
        QString password;
        bool newFormat;
    } cases[] = {
        {"length 12, new format", QByteArray(12, 'x'), QStringLiteral("pw"), true},
        {"length 12, old format", QByteArray(12, 'x'), QStringLiteral("pw"), false},
        {"length 7, old format", QByteArray(7, 'x'), QStringLiteral("pw"), false},
        {"empty password, new format", QByteArray(16, 'x'), QString(), true},
    };
    // Each refused call must return false without touching the bytes: a length that is not a
    // multiple of 8 in either format, 7 bytes in the old format, or an empty password.
    for (const auto &c : cases) {
        QByteArray data = c.data;
        EXPECT_FALSE(Crypto::DecryptBytes(data, c.password, c.newFormat)) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }

    QByteArray data("plain text");
    EXPECT_FALSE(Crypto::EncryptBytes(data, QString()));
    EXPECT_EQ(data, QByteArray("plain text"));
    EXPECT_EQ(Crypto::EncryptToHex(QStringLiteral("plain text"), QString()), QString());
    QByteArray key("stale");
    // An empty password gives no key, and the stale contents of the key array are cleared rather
    // than left behind.
    EXPECT_FALSE(Crypto::DeriveKey(QString(), key, true));
    EXPECT_TRUE(key.isEmpty());

    QByteArray shortKey("abc");
    // A three-byte key is refused before the library is called, and data still holds the 10 bytes
    // of "plain text" afterwards.
    EXPECT_FALSE(Crypto::BlowfishEncrypt(shortKey, data));
    EXPECT_FALSE(Crypto::BlowfishDecrypt(shortKey, data, true));
    EXPECT_EQ(data, QByteArray("plain text"));
}

// The cryptography shows nothing itself: a failure of the library comes back with its message,
// which the layer that talks to the user shows.
TEST_F(CryptoTest, LibraryFailureWhileEncryptingIsReturnedWithItsMessage)
{
    // FakeDesktop records every message box, so the checks on boxes->shown prove that Crypto
    // itself shows nothing.
    TestSupport::FakeDesktop desktop;
    QByteArray data("plain text");
    // Blowfish takes at most 56 key bytes.
    const Crypto::EncryptResult failed = Crypto::BlowfishEncrypt(QByteArray(57, 'k'), data);
    EXPECT_FALSE(failed);
    // EncryptResult tests false on failure and carries the library's status in error; a refusal
    // like the one below leaves error empty.
    EXPECT_EQ(failed.error, QStringLiteral("CryptoAPI Error: 1"));
    EXPECT_EQ(data, QByteArray("plain text"));
    EXPECT_TRUE(desktop.boxes->shown.isEmpty());

    // A refusal is no library failure.
    const Crypto::EncryptResult refused = Crypto::BlowfishEncrypt(QByteArray("abc"), data);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.error.isEmpty());

    data = QByteArray(16, 'x');
    EXPECT_FALSE(Crypto::BlowfishDecrypt(QByteArray(57, 'k'), data, true));
    EXPECT_TRUE(desktop.boxes->shown.isEmpty());
}

TEST_F(CryptoTest, UnpaddingCutsBeforeTheLastNonZeroByteAmongTheLastNine)
{
    QByteArray key;
    ASSERT_TRUE(Crypto::DeriveKey(QStringLiteral("pw"), key, true));
    // The test encrypts chosen bytes straight through CryptoLib with the same IV that Crypto uses,
    // so BlowfishDecrypt's unpadding runs on exactly these bytes.
    const QByteArray iv = hex(BuildSettings::CipherIvHex);
    const struct {
        QByteArray decrypted;
        QByteArray expected;
    } cases[] = {
        {QByteArray("ABCDEFG\x01"), QByteArray("ABCDEFG")},
        // The cut byte is not checked to be 0x01.
        {QByteArray("ABCDEFG\x07"), QByteArray("ABCDEFG")},
        {QByteArray("ABCDEFGH") + QByteArray(8, '\0'), QByteArray("ABCDEFG")},
        // Nine zeros at the end: nothing is cut.
        {QByteArray("A") + QByteArray(15, '\0'), QByteArray("A") + QByteArray(15, '\0')},
        {QByteArray(8, '\0'), QByteArray(8, '\0')},
    };
    for (const auto &c : cases) {
        QByteArray data = c.decrypted;
        ASSERT_EQ(CryptoLib::blowfishCbc(CryptoLib::Direction::Encrypt, key, iv, data), CryptoLib::Status::Ok);
        // The unpadding traced: for "ABCDEFGH" plus eight zeros, the last nine bytes are H and the
        // zeros, so the cut falls before H and leaves seven bytes.
        ASSERT_TRUE(Crypto::BlowfishDecrypt(key, data, true));
        EXPECT_EQ(data, c.expected) << c.decrypted.toHex().constData();
    }
}

TEST_F(CryptoTest, OldFormatKeyChain)
{
    QByteArray key;
    // For the old format, the first 32 hex digits of the key match MD5Hex of the same password in
    // the same code page, which the MD5 test below checks.
    ASSERT_TRUE(Crypto::DeriveKey(QStringLiteral("abc"), key, false));
    EXPECT_EQ(key, hex("900150983CD24FB0D6963F7D28E17F72D39E57FCC1F55502816F4277CA2DC773"
                       "0F57CCAB7FA25146D90A3C7B241CF7F754F2E5D357CEC28C"));
    // Under code page 1251 the Cyrillic password has ANSI bytes of its own; under 1252 it would
    // turn into question marks and give another key.
    Ansi::setCodePage(1251);
    ASSERT_TRUE(Crypto::DeriveKey(QStringLiteral("пароль"), key, false));
    EXPECT_EQ(key, hex("749789E4982B0C563F6729AAC100A6147C7622DB408FCD0149773693898C9292"
                       "42DD2A41F53BFA4F22D2BA609E497D25B0B052BE57FD04E2"));
}

TEST_F(CryptoTest, OldFormatFilesOfEarlierVersionsDecrypt)
{
    // Made with an independent Blowfish-ECB over the key chain above.
    const struct {
        int codePage;
        QString password;
        const char *cipher;
        QString plain;
    } cases[] = {
        {1252, QStringLiteral("abc"),
         "934E28FE3DF55AE4ACA2A93AAE0AEF905DD69019DFB2F29F3964DDE513C6EE291A4450DB40A4904BAB41944F820D2C1E"
         "65BE00E9E1C9F0C4",
         QStringLiteral("Notes of an earlier version")},
        {1251, QStringLiteral("пароль"), "29E3662ECBAC80E7DCC74C19A2E00673", QStringLiteral("Записи")},
    };
    for (const auto &c : cases) {
        // The code page must be set before decrypting, since the old-format key comes from the
        // password's ANSI bytes.
        Ansi::setCodePage(c.codePage);
        QByteArray data = hex(c.cipher);
        ASSERT_TRUE(Crypto::DecryptBytes(data, c.password, false));
        // Old-format cipher texts are whole 8-byte blocks: "Notes of an earlier version" is 27
        // characters, or 54 bytes, stored as 56.
        EXPECT_EQ(Crypto::textFromUtf16le(data), c.plain);
        EXPECT_EQ(Crypto::DecryptFromHex(QString::fromLatin1(c.cipher), c.password, false), c.plain);
    }
}

TEST_F(CryptoTest, HexTextRoundTripInBothEntryPoints)
{
    const QString password = QStringLiteral("pässwörd");
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("/home/user/Notes.kvl"),
                                QStringLiteral("Привет, мир"), QString(QChar(0)) + QStringLiteral("x\r\n")}) {
        const QString hexText = Crypto::EncryptToHex(text, password);
        // The expected hex length traced: n characters give 2n bytes, plus at least one padding
        // byte, rounded up to 8-byte blocks at 16 hex digits each, so "a" gives 16 and the
        // 20-character path gives 96.
        EXPECT_EQ(hexText.size(), 16 * static_cast<qsizetype>(std::ceil((2.0 * text.size() + 1) / 8))) << qPrintable(text);
        EXPECT_EQ(hexText, hexText.toUpper()) << qPrintable(text);
        EXPECT_EQ(Crypto::DecryptFromHex(hexText, password, true), text);
        EXPECT_EQ(Crypto::DecryptFromHex(hexText.toLower(), password, true), text);
        // The Alt entry points must produce and accept exactly the same hex text as the main ones.
        EXPECT_EQ(Crypto::EncryptToHexAlt(text, password), hexText);
        EXPECT_EQ(Crypto::DecryptFromHexAlt(hexText, password, true), text);
    }
}

TEST_F(CryptoTest, HexConversion)
{
    EXPECT_EQ(Crypto::BytesToHex(hex("000FA0FF7E")), QStringLiteral("000FA0FF7E"));
    EXPECT_EQ(Crypto::BytesToHex(QByteArray()), QString());

    const struct {
        QString text;
        bool ok;
        QByteArray bytes;
    } cases[] = {
        {QString(), true, QByteArray()},
        {QStringLiteral("0aFf"), true, hex("0AFF")},
        {QStringLiteral("abc"), false, QByteArray()},
        {QStringLiteral("0g"), false, QByteArray()},
        {QStringLiteral("12 4"), false, QByteArray()},
        {QStringLiteral("١٢"), false, QByteArray()},  // digits of another script
        {QStringLiteral("０１"), false, QByteArray()}, // full-width digits
    };
    for (const auto &c : cases) {
        // Each case starts from stale bytes, so a failed parse is seen to clear the output rather
        // than leave it half-filled.
        QByteArray bytes("stale");
        EXPECT_EQ(Crypto::HexToBytes(c.text, bytes), c.ok) << qPrintable(c.text);
        EXPECT_EQ(bytes, c.bytes) << qPrintable(c.text);
    }
    // Malformed hex text from outside gives an empty text.
    EXPECT_EQ(Crypto::DecryptFromHex(QStringLiteral("ABC"), Crypto::BuiltInPassPhrase(), true), QString());
    EXPECT_EQ(Crypto::DecryptFromHex(QStringLiteral("ZZZZZZZZZZZZZZZZ"), Crypto::BuiltInPassPhrase(), true),
              QString());
}

TEST_F(CryptoTest, Md5HexOfAnsiBytes)
{
    EXPECT_EQ(Crypto::MD5Hex(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(Crypto::MD5Hex(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // Outside the code page the text is digested as its ANSI conversion.
    EXPECT_EQ(Crypto::MD5Hex(QStringLiteral("пароль")), Crypto::MD5Hex(QStringLiteral("??????")));
    Ansi::setCodePage(1251);
    EXPECT_EQ(Crypto::MD5Hex(QStringLiteral("пароль")), QStringLiteral("749789E4982B0C563F6729AAC100A614"));
}

// Each file test gets its own temporary directory, which is removed with the fixture.
class CryptoFileTest : public CryptoTest {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Korvanlet.ini")); }
};

TEST_F(CryptoFileTest, FileRoundTripReplacesTheOldFileWithModeOwnerOnly)
{
    ASSERT_TRUE(dir.isValid());
    {
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file must be replaced outright, so reading back exactly the cipher bytes proves
        // none of its contents remain.
        ASSERT_EQ(old.write("an older, longer settings file"), 30);
    }
    const QByteArray plain = Crypto::utf16leBytes(u"database=/home/user/notes.kvl\r\n");
    QByteArray data = plain;
    ASSERT_TRUE(Crypto::EncryptToFile(data, Crypto::BuiltInPassPhrase(), path()));
    // Only the owner may read and write the settings file.
    EXPECT_EQ(QFile::permissions(path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                              | QFileDevice::WriteUser);

    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // EncryptToFile encrypts data in place, so data now holds the cipher bytes that were written.
    EXPECT_EQ(written.readAll(), data);

    QByteArray read;
    ASSERT_TRUE(Crypto::DecryptFromFile(read, Crypto::BuiltInPassPhrase(), path(), true));
    EXPECT_EQ(read, plain);
}

TEST_F(CryptoFileTest, FailedEncryptionOrWriteLeavesTheOldFile)
{
    ASSERT_TRUE(dir.isValid());
    const QByteArray old("the old encrypted file");
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    QByteArray data("plain secrets");
    EXPECT_FALSE(Crypto::EncryptToFile(data, QString(), path()));
    EXPECT_EQ(data, QByteArray("plain secrets"));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // The single entry shows that a failed save leaves no temporary or partial file beside the old
    // one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Korvanlet.ini")});

    QByteArray other("more secrets");
    // A directory that does not exist makes the write fail, and the call reports it by returning
    // false.
    EXPECT_FALSE(
        Crypto::EncryptToFile(other, QStringLiteral("pw"), dir.filePath(QStringLiteral("missing/Korvanlet.ini"))));
}

TEST_F(CryptoFileTest, UnreadableOrEmptyFileLeavesTheArray)
{
    ASSERT_TRUE(dir.isValid());
    QByteArray data("kept");
    // A missing file, and further down an empty one, return false and leave the caller's array as
    // it was.
    EXPECT_FALSE(Crypto::DecryptFromFile(data, QStringLiteral("pw"), path(), true));
    EXPECT_EQ(data, QByteArray("kept"));

    QFile empty(path());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(Crypto::DecryptFromFile(data, QStringLiteral("pw"), path(), true));
    EXPECT_EQ(data, QByteArray("kept"));
}

} // namespace
