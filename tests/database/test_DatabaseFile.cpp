/*
 * Exercises the database file format end to end: header text, records joined by a separator, a
 * table of int32 section offsets, the display order, an events block encrypted with the built-in
 * phrase, and a trailer after the payload. Tests build plain images with buildImage, encrypt them
 * with a test cipher or the default one, frame them with framePayload plus a trailer, and read
 * them back through loadFileBytes, loadPayload or parseImage. Sizes, offsets and trailer values
 * are checked against worked numbers. Damaged, truncated or randomly mutated inputs are checked
 * against the ReadError each must produce.
 */
#include "database/DatabaseFile.h"
#include "tests/database/DatabaseTestCipher.h"

#include "common/TestSupport.h"

#include "foundation/Crypto.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace DatabaseFile;

namespace {

// Key for every image; the events block is encrypted with PassPhrase instead, so loads with any
// other password still read the block.
const QString Password = QStringLiteral("correct horse");
const QString PassPhrase = QStringLiteral("built-in phrase");
// Passed as the current date to the loads; a later cut-off is brought back to exactly this value,
// and loaded cut-offs are checked against it.
constexpr double Now = 45306.5; // 2024-01-15 12:00

// Decodes the little-endian int32 used for table offsets, the block length and the trailer; the
// caller must keep offset + 4 within the array.
qint32 int32At(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// Overwrites four existing bytes, so the array must already hold offset + 4 bytes; this is why
// callers append four zero bytes before writing a trailer.
void setInt32(QByteArray &bytes, qint64 offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

// Spreads 64 bits over four UTF-16 units, lowest 16 bits first: 0x0009000900090009 gives four TAB
// units and 0 gives four NULs. This is the four-unit stamp that follows the TAB at the end of a
// record.
QString stampOfBits(quint64 bits)
{
    QString stamp(4, Qt::Uninitialized);
    for (int k = 0; k < 4; ++k)
        stamp[k] = QChar(char16_t(bits >> (16 * k)));
    return stamp;
}

// Only DatabaseId is set; buildHeaderText of this header is the 398-byte text that
// EmptyDatabaseSizes checks.
Header newHeader()
{
    Header header;
    header.DatabaseId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    return header;
}

// A whole file as the writer frames it: encrypted image and block, E, then a decoy trailer.
QByteArray makeFile(const TestCipher &cipher, const QByteArray &image, const QList<double> &blockDates = {},
                    const QString &password = Password)
{
    QByteArray encImage = image;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function; a failure is
    // recorded and the file is still built.
    EXPECT_TRUE(cipher.encrypt(encImage, password));
    QByteArray encBlock;
    // With no dates the block stays empty, and framePayload then writes a block length of 0, as
    // seen at offset 936 in EmptyDatabaseSizes.
    if (!blockDates.isEmpty()) {
        encBlock = buildEventsBlock(blockDates);
        EXPECT_TRUE(cipher.encrypt(encBlock, PassPhrase));
    }
    QByteArray file = framePayload(encImage, encBlock);
    // An existing length of 0 gives a new-file plan, and r = 0.5 puts the trailer between P and
    // the qint32 maximum, so these files carry a trailer that points past their own end.
    const TrailerPlan plan = planWrite(0, file.size(), 0.5);
    // Zeros are appended first because setInt32 only writes over bytes that already exist.
    file.append(4, '\0');
    setInt32(file, file.size() - 4, plan.trailer);
    return file;
}

QByteArray sampleImage()
{
    // One live record: a body, a TAB, then a four-unit stamp.
    const QStringList records{QStringLiteral("Login: jane\t") + stampOfBits(0x40E61F4000000000ULL)};
    // Cut-off 45000.0 and display order {0}; HostileFiles reads table entries 2 to 5 of this image
    // to build its damaged variants.
    return buildImage(buildHeaderText(newHeader()), joinRecords(records), 45000.0, {0});
}

} // namespace

// The size example of an empty database: every length of the layout, new file and overwrite.
TEST(DatabaseFile, EmptyDatabaseSizes)
{
    const QString headerText = buildHeaderText(newHeader());
    // 398 bytes are 199 UTF-16 units of header text, the span between offsets 128 and 526 below.
    EXPECT_EQ(headerText.size() * 2, 398);
    const QByteArray image = buildImage(headerText, QString(), 0.0, {});
    ASSERT_EQ(image.size(), 934);
    // Worked layout: the 32-entry table ends at 128, the header runs from 128 to 526, the empty
    // records run from 526 to 526, the 8-byte cut-off ends at 534, and 400 bytes of order (100
    // int32) end at 934, the image size.
    const qint32 expectedOffsets[] = {0, 128, 526, 526, 534, 934};
    // Entries 6 to 31 of the table must be zero.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(int32At(image, 4 * i), i < 6 ? expectedOffsets[i] : 0) << "offset " << i;

    TestCipher cipher;
    QByteArray encImage = image;
    ASSERT_TRUE(cipher.encrypt(encImage, Password));
    // The test cipher grows 934 bytes to 936 here, and 966 to 968 in OneRecordSizes; both results
    // are multiples of 8.
    EXPECT_EQ(encImage.size(), 936);
    const QByteArray payload = framePayload(encImage, {});
    // 936 bytes of image plus a 4-byte block length, which is 0 with no block and sits at byte
    // 936.
    ASSERT_EQ(payload.size(), 940);
    EXPECT_EQ(int32At(payload, 936), 0);

    // Whatever r is, a new file is P + 4 = 944 bytes with no stale tail, and its trailer is never
    // below P.
    for (const double r : {0.0, 0.25, 0.999999999}) {
        const TrailerPlan fresh = planWrite(0, payload.size(), r);
        EXPECT_EQ(fresh.fileLength(payload.size()), 944);
        EXPECT_EQ(fresh.tailLength, 0);
        EXPECT_GE(fresh.trailer, 940);
    }
    // r = 0 gives exactly P = 940, and the largest double below 1 gives the qint32 maximum, so r
    // scales the trailer across that range.
    EXPECT_EQ(planWrite(0, 940, 0.0).trailer, 940);
    EXPECT_EQ(planWrite(0, 940, std::nextafter(1.0, 0.0)).trailer, std::numeric_limits<qint32>::max());

    // Saved over a 2000-byte file: the length stays, the stale bytes stay, the trailer is P.
    const TrailerPlan over = planWrite(2000, payload.size(), 0.5);
    // 2000 - 940 - 4 = 1056 old bytes are kept between the payload and the trailer in the last
    // four bytes, and this trailer equals P exactly.
    EXPECT_EQ(over.fileLength(payload.size()), 2000);
    EXPECT_EQ(over.tailFrom, 940);
    EXPECT_EQ(over.tailLength, 2000 - 940 - 4);
    EXPECT_EQ(over.trailer, 940);
    // A file of exactly P + 4 bytes gets a decoy again.
    EXPECT_EQ(planWrite(944, payload.size(), 0.0).tailLength, 0);

    // The empty image loads: splitRecords of its empty text yields no records, and no block means
    // no dates.
    const QByteArray file = makeFile(cipher, image);
    const LoadedDatabase loaded = loadFileBytes(file, Password, cipher, PassPhrase, Now);
    ASSERT_EQ(loaded.error, ReadError::None);
    EXPECT_TRUE(loaded.imageRead);
    EXPECT_TRUE(splitRecords(loaded.recordsText).isEmpty());
    EXPECT_TRUE(loaded.blockDates.isEmpty());
}

TEST(DatabaseFile, OneRecordSizes)
{
    // One record adds 32 bytes: "Login: jane" is 11 units, plus a TAB and 4 stamp units makes 16
    // units, so 934 + 32 = 966.
    const QStringList records{QStringLiteral("Login: jane\t") + stampOfBits(0)};
    const QByteArray image = buildImage(buildHeaderText(newHeader()), joinRecords(records), 0.0, {});
    EXPECT_EQ(image.size(), 966);
    QByteArray enc = image;
    ASSERT_TRUE(TestCipher().encrypt(enc, Password));
    EXPECT_EQ(enc.size(), 968);
}

// Records in every state, with stamps holding NUL, surrogates and TAB units, survive byte for byte.
TEST(DatabaseFile, RecordsRoundTripByteForByte)
{
    const QString nul = stampOfBits(0);
    // These stamps put surrogate code units and TABs inside the four units, which must pass
    // through as raw units and must not be treated as text to validate.
    const QString surrogate = stampOfBits(0x40E61D8018A6DFC3ULL);
    const QString highSurrogate = stampOfBits(0xD800D8000009DBFFULL);
    const QString tabs = stampOfBits(0x0009000900090009ULL);
    // Bodies include a CRLF, leading NULs, empty records, a body that is only a TAB, and
    // characters outside the BMP.
    const QStringList records{
        QStringLiteral("Login: jane\r\nPassword*: x") + QChar(u'\t') + surrogate,
        QChar(u'\0') + QStringLiteral("old note") + QChar(u'\t') + nul,
        QString(),
        QChar(u'\0') + QStringLiteral("\t") + tabs,
        QStringLiteral("Caf\u00e9 \U0001F600 \u20ac") + QChar(u'\t') + highSurrogate,
        QString(),
    };
    TestCipher cipher;
    // Order {4, 0} is stored and read back. Rebuilding from what was loaded must then reproduce
    // every byte of the image, header, cut-off and order included.
    const QByteArray image = buildImage(buildHeaderText(newHeader()), joinRecords(records), 45000.0, {4, 0});
    const LoadedDatabase loaded = loadFileBytes(makeFile(cipher, image), Password, cipher, PassPhrase, Now);
    ASSERT_EQ(loaded.error, ReadError::None);
    const QStringList back = splitRecords(loaded.recordsText);
    ASSERT_EQ(back.size(), records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        EXPECT_EQ(back.at(i), records.at(i)) << "record " << i;
    EXPECT_EQ(buildImage(loaded.headerText, loaded.recordsText, loaded.eventCutoff,
                         orderFromEntries(loaded.orderEntries, back.size())),
              image);
}

// No stamp can complete or start a separator: random stamps never change the record count.
TEST(DatabaseFile, StampsNeverSplitRecords)
{
    QRandomGenerator rng(7);
    const QString separator = DatabaseSeparator();
    // Seed 7 makes the 2000 rounds repeatable; each body is a prefix of the separator of 0 to 14
    // units, followed by a TAB and a random stamp.
    for (int round = 0; round < 2000; ++round) {
        QStringList records;
        for (int i = 0; i < 3; ++i) {
            QString body = separator.left(int(rng.bounded(15)));
            records.append(body + QChar(u'\t') + stampOfBits(rng.generate64()));
        }
        ASSERT_EQ(splitRecords(joinRecords(records)), records) << "round " << round;
    }
}

// A long records text is cut exactly as QString::split cuts it: empty records, records holding
// parts of the separator, and separators at the very start and end among them.
TEST(DatabaseFile, ALongRecordsTextSplitsAsOneSplitDoes)
{
    const QString separator = DatabaseSeparator();
    QRandomGenerator rng(11);
    // Starting with a separator makes the first piece empty, as QString::split gives it.
    QString text = separator;
    for (int i = 0; i < 12000; ++i) {
        // Kind 0 adds an empty record, 1 a separator prefix and x, 2 a separator suffix of up to
        // 14 units right before the next separator, and 3 or 4 an ordinary record.
        const int kind = int(rng.bounded(5));
        if (kind == 1)
            text += separator.left(int(rng.bounded(15))) + QStringLiteral("x");
        else if (kind == 2)
            text += separator.right(int(rng.bounded(15)));
        else if (kind != 0)
            text += QStringLiteral("Record %1\tAAAA").arg(i);
        text += separator;
    }
    const QStringList expected = text.split(separator);
    // 12000 appended separators plus the leading one give 12002 pieces.
    ASSERT_GT(expected.size(), 12000);
    EXPECT_EQ(splitRecords(text), expected);
    // Dropping the final separator checks a text whose last record has none after it.
    EXPECT_EQ(splitRecords(text.chopped(separator.size())), text.chopped(separator.size()).split(separator));
}

TEST(DatabaseFile, HeaderFieldsRoundTripAndFallbacks)
{
    Header written;
    written.DatabaseId = QStringLiteral("{ABC-123}");
    // The date is compared by bit pattern below, so any rounding in its text form would fail.
    written.LastChangeDate = 45306.572916666664;
    written.BackupEnabled = 1;
    written.BackupEmail = QStringLiteral("jane@example.org");
    written.LastUploadDone = 45292.00300925926;
    written.UploadId = QStringLiteral("u-42");
    written.LastUploadStart = 45293.25;
    // A TAB inside a field value must survive the round trip.
    written.UploadStatus = QStringLiteral("ok\tstored");
    Header read;
    readHeaderFields(buildHeaderText(written), read);
    // The first field reads back as "1" although the written header leaves it at its default.
    EXPECT_EQ(read.HeaderField1, QStringLiteral("1"));
    EXPECT_EQ(read.DatabaseId, written.DatabaseId);
    EXPECT_EQ(std::bit_cast<quint64>(read.LastChangeDate), std::bit_cast<quint64>(written.LastChangeDate));
    EXPECT_EQ(read.BackupEnabled, 1);
    EXPECT_EQ(read.BackupEmail, written.BackupEmail);
    EXPECT_EQ(read.LastUploadDone, written.LastUploadDone);
    EXPECT_EQ(read.UploadId, written.UploadId);
    EXPECT_EQ(read.LastUploadStart, written.LastUploadStart);
    EXPECT_EQ(read.UploadStatus, written.UploadStatus);

    // Missing or unconvertible fields keep what the variables held.
    const QString sep = DatabaseSeparator();
    // Each case pairs a header text with the DatabaseId, BackupEnabled and UploadStatus expected
    // after reading it into a header preset to keep, 7 and before.
    struct Case {
        QString text;
        QString id;
        quint8 backup;
        QString status;
    };
    // A NaN stamp in the LastChangeDate slot; after each read the date must still be finite.
    const QString nan = stampOfBits(std::bit_cast<quint64>(std::numeric_limits<double>::quiet_NaN()));
    // Worked outcomes: magic alone changes nothing; ID1 is taken while 300 does not fit
    // BackupEnabled and leaves 7; ids holding CR LF or =, and one of 65 units, are refused; " 0"
    // with a leading blank sets 0; "st" five fields after BackupEnabled lands in UploadStatus.
    const Case cases[] = {
        {DatabaseMagic(), QStringLiteral("keep"), 7, QStringLiteral("before")},
        {DatabaseMagic() + sep + "1" + sep + "ID1" + sep + nan + sep + "300", QStringLiteral("ID1"), 7,
         QStringLiteral("before")},
        {DatabaseMagic() + sep + "1" + sep + "bad\r\nid" + sep + nan + sep + "x", QStringLiteral("keep"), 7,
         QStringLiteral("before")},
        {DatabaseMagic() + sep + "1" + sep + "a=b" + sep + sep + " 0", QStringLiteral("keep"), 0,
         QStringLiteral("before")},
        {DatabaseMagic() + sep + "1" + sep + QString(65, u'A') + sep + sep + "1" + sep + sep + sep + sep + sep
             + "st",
         QStringLiteral("keep"), 1, QStringLiteral("st")},
    };
    for (const Case &c : cases) {
        // Presets make a refused or missing field visible as an unchanged value.
        Header header;
        header.DatabaseId = QStringLiteral("keep");
        header.BackupEnabled = 7;
        header.LastChangeDate = 12.5;
        header.UploadStatus = QStringLiteral("before");
        readHeaderFields(c.text, header);
        EXPECT_EQ(header.DatabaseId, c.id) << qPrintable(c.text);
        EXPECT_EQ(header.BackupEnabled, c.backup) << qPrintable(c.text);
        EXPECT_EQ(header.UploadStatus, c.status) << qPrintable(c.text);
        EXPECT_TRUE(std::isfinite(header.LastChangeDate));
    }
}

TEST(DatabaseFile, SeparatorInsideTextIsBroken)
{
    const QString sep = DatabaseSeparator();
    // Cases: a bare separator, two separators in a row, text ending in one, text without one, and
    // the empty string.
    const QString cases[] = {
        sep,
        QStringLiteral("a") + sep + sep + QStringLiteral("b"),
        QStringLiteral("%&^") + sep,
        QStringLiteral("no separator"),
        QString(),
    };
    for (const QString &text : cases) {
        // Breaking must keep the length and leave no separator, and text without one must come
        // back unchanged.
        const QString broken = BreakSeparator(text);
        EXPECT_FALSE(broken.contains(sep));
        EXPECT_EQ(broken.size(), text.size());
        if (!text.contains(sep)) {
            EXPECT_EQ(broken, text);
        }
    }
    Header header = newHeader();
    header.BackupEmail = QStringLiteral("x") + sep + QStringLiteral("y");
    // An email holding the separator adds no field: the text keeps HeaderFieldCount - 1
    // separators, so the one inside the value is broken on write.
    EXPECT_EQ(buildHeaderText(header).count(sep), HeaderFieldCount - 1);
}

// Order: 150 items store 100; on reading, duplicates and entries past the records are dropped.
TEST(DatabaseFile, DisplayOrderSection)
{
    QList<int> order;
    // Items 149 down to 0, 150 in all.
    for (int i = 149; i >= 0; --i)
        order.append(i);
    const QByteArray image = buildImage(buildHeaderText(newHeader()), QString(), 0.0, order);
    const ParsedImage parsed = parseImage(image);
    ASSERT_EQ(parsed.error, ReadError::None);
    // Entries are one-based and only 100 are kept: item 149 is stored as 150 in front, item 50 as
    // 51 in the last place, and items 49 to 0 are dropped.
    ASSERT_EQ(parsed.orderEntries.size(), 100);
    EXPECT_EQ(parsed.orderEntries.front(), 150);
    EXPECT_EQ(parsed.orderEntries.back(), 51);
    EXPECT_EQ(orderFromEntries(parsed.orderEntries, 150), order.mid(0, 100));

    // {2, 0} is stored as {3, 1}, and the remaining slots of the 100 hold 0.
    const QByteArray small = buildImage(buildHeaderText(newHeader()), QString(), 0.0, {2, 0});
    const ParsedImage parsedSmall = parseImage(small);
    ASSERT_EQ(parsedSmall.orderEntries.size(), 100);
    EXPECT_EQ(parsedSmall.orderEntries.mid(0, 3), (QList<qint32>{3, 1, 0}));

    // Worked: {3,3,1,0,1,2} over 3 records gives 3→2, the second 3 dropped as a duplicate, 1→0, 0
    // skipped, 1 a duplicate, 2→1, so {2,0,1}. Over 4 records, 5, -1, 0 and both extremes drop and
    // only 2→1 stays. With no records nothing survives.
    const struct {
        QList<qint32> entries;
        qsizetype records;
        QList<int> expected;
    } cases[] = {
        {{3, 3, 1, 0, 1, 2}, 3, {2, 0, 1}},
        {{5, -1, 0, 2, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}, 4, {1}},
        {{1, 2}, 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orderFromEntries(c.entries, c.records), c.expected);
}

// Reminder block: any password reads it; an empty password reads nothing else.
TEST(DatabaseFile, ReminderBlockAndCutoff)
{
    TestCipher cipher;
    const QList<double> dates{45306.5, 45400.25};
    QByteArray image = buildImage(buildHeaderText(newHeader()), QString(), 45500.0, {});
    const QByteArray file = makeFile(cipher, image, dates);
    // The two-date block encrypts to 24 bytes; its length sits just before the 4-byte trailer.
    EXPECT_EQ(int32At(file, file.size() - 8), 24);

    // Empty, blank-only and wrong passwords all read the block; only the right password reads the
    // image.
    for (const QString &password : {QString(), QStringLiteral("   "), QStringLiteral("wrong"), Password}) {
        const LoadedDatabase loaded = loadFileBytes(file, password, cipher, PassPhrase, Now);
        EXPECT_EQ(loaded.blockDates, dates) << qPrintable(password);
        EXPECT_EQ(loaded.imageRead, password == Password);
    }
    // A cut-off in the future is brought back to now.
    const LoadedDatabase loaded = loadFileBytes(file, Password, cipher, PassPhrase, Now);
    // The cut-off of 45500 is later than Now, so it becomes Now.
    EXPECT_EQ(loaded.eventCutoff, Now);
    // The key ignores leading and trailing blanks.
    EXPECT_TRUE(loadFileBytes(file, QStringLiteral("  ") + Password + QStringLiteral(" "), cipher, PassPhrase, Now)
                    .imageRead);

    // Invalid dates in the block and in the cut-off count as the zero date.
    const QList<double> hostile{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -1e300, 45306.0};
    // A NaN cut-off, with a block holding NaN, infinity and -1e300, each read as 0, while 45306.0
    // stays.
    image = buildImage(buildHeaderText(newHeader()), QString(), std::numeric_limits<double>::quiet_NaN(), {});
    const LoadedDatabase odd = loadFileBytes(makeFile(cipher, image, hostile), Password, cipher, PassPhrase, Now);
    ASSERT_EQ(odd.error, ReadError::None);
    EXPECT_EQ(odd.blockDates, (QList<double>{0, 0, 0, 45306.0}));
    EXPECT_EQ(odd.eventCutoff, 0.0);
}

// An image written in the old cipher format opens after the magic check fails in the new one.
TEST(DatabaseFile, OldFormatImage)
{
    TestCipher cipher;
    const QByteArray image = sampleImage();
    QByteArray block = buildEventsBlock({45306.5});
    ASSERT_TRUE(cipher.encrypt(block, PassPhrase));
    // Encrypted with newFormat false, and the trailer set to exactly the payload length, the value
    // an overwrite plan gives.
    QByteArray file = framePayload(cipher.encrypted(image, Password, false), block);
    file.append(4, '\0');
    setInt32(file, file.size() - 4, qint32(file.size() - 4));

    const LoadedDatabase loaded = loadFileBytes(file, Password, cipher, PassPhrase, Now);
    ASSERT_EQ(loaded.error, ReadError::None);
    // The loader reports which format the image opened in.
    EXPECT_TRUE(loaded.oldFormat);
    EXPECT_EQ(splitRecords(loaded.recordsText).size(), 1);
    EXPECT_EQ(loaded.blockDates, QList<double>{45306.5});
    // A wrong password fails in both formats and is reported as WrongPassword.
    EXPECT_EQ(loadFileBytes(file, QStringLiteral("wrong"), cipher, PassPhrase, Now).error, ReadError::WrongPassword);

    const LoadedDatabase current = loadFileBytes(makeFile(cipher, image), Password, cipher, PassPhrase, Now);
    EXPECT_FALSE(current.oldFormat);
}

// Hostile files: each gets its defined outcome and never reads outside its bytes.
TEST(DatabaseFile, HostileFiles)
{
    TestCipher cipher;
    const QByteArray good = makeFile(cipher, sampleImage(), {45306.5});
    // good carries a makeFile trailer past its end, so its payload is all but the last 4 bytes,
    // and the block length is the int32 that ends the payload.
    const qint64 payloadLength = good.size() - 4;
    const qint64 blockLength = int32At(good, payloadLength - 4);

    // The image damaged in the section table, re-encrypted so that the magic still matches.
    const auto withImage = [&](const std::function<void(QByteArray &)> &change) {
        QByteArray image = sampleImage();
        change(image);
        return makeFile(cipher, image, {45306.5});
    };
    // Gives an edit that overwrites table entry entry, at byte 4 × entry, with value.
    const auto offsetSet = [](int entry, qint32 value) {
        return [entry, value](QByteArray &image) { setInt32(image, 4 * entry, value); };
    };
    const auto withTrailer = [&](qint32 trailer) {
        QByteArray file = good;
        setInt32(file, file.size() - 4, trailer);
        return file;
    };
    const auto withBlockLength = [&](qint32 length) {
        QByteArray file = good;
        setInt32(file, payloadLength - 4, length);
        return file;
    };
    // 12 bytes of block: left out, while the image before it reads.
    const auto blockOfTwelve = [&] {
        QByteArray image = sampleImage();
        EXPECT_TRUE(cipher.encrypt(image, Password));
        QByteArray file = framePayload(image, QByteArray(12, '\x7f'));
        file.append(4, '\0');
        setInt32(file, file.size() - 4, qint32(file.size() - 4));
        return file;
    };
    const QByteArray sample = sampleImage();
    // Ends of the header, records, cut-off and order, used to move one boundary at a time.
    const qint32 o2 = int32At(sample, 8);
    const qint32 o3 = int32At(sample, 12);
    const qint32 o4 = int32At(sample, 16);
    const qint32 o5 = int32At(sample, 20);

    // Outcomes: 0 or 32 bytes are Damaged; a trailer of 0, below 0, or 1, 3 or 11 gives
    // EmptyPayload, while one past the end reads. Block lengths that are negative, odd, past the
    // payload or leave 4 bytes of image are Damaged. Offsets that decrease, point into the table
    // or past the image, or give an odd text length, a cut-off other than 8 or an order over 400
    // are Damaged. An order length not a multiple of 4 reads, and a header not starting with the
    // magic is WrongPassword.
    const struct {
        const char *name;
        QByteArray file;
        ReadError expected;
    } cases[] = {
        {"empty", QByteArray(), ReadError::Damaged},
        {"32 bytes", good.left(32), ReadError::Damaged},
        {"33 zero bytes", QByteArray(33, '\0'), ReadError::EmptyPayload},
        {"trailer negative", withTrailer(-1), ReadError::EmptyPayload},
        {"trailer minimum", withTrailer(std::numeric_limits<qint32>::min()), ReadError::EmptyPayload},
        {"trailer 1", withTrailer(1), ReadError::EmptyPayload},
        {"trailer 3", withTrailer(3), ReadError::EmptyPayload},
        {"trailer 11", withTrailer(11), ReadError::EmptyPayload},
        {"trailer beyond the file", withTrailer(std::numeric_limits<qint32>::max()), ReadError::None},
        {"block length negative", withBlockLength(-8), ReadError::Damaged},
        {"block length minimum", withBlockLength(std::numeric_limits<qint32>::min()), ReadError::Damaged},
        {"block length past the payload", withBlockLength(qint32(payloadLength)), ReadError::Damaged},
        {"block length leaves no image", withBlockLength(qint32(payloadLength - 8)), ReadError::Damaged},
        {"block length odd", withBlockLength(qint32(blockLength + 1)), ReadError::Damaged},
        {"block length not a multiple of 8, image whole", blockOfTwelve(), ReadError::None},
        {"image cut short", withImage([](QByteArray &i) { i.truncate(150); }), ReadError::WrongPassword},
        {"image without magic", withImage([](QByteArray &i) { i[130] = 'k'; }), ReadError::WrongPassword},
        {"offsets decreasing", withImage(offsetSet(3, o2 - 2)), ReadError::Damaged},
        {"offset 1 negative", withImage(offsetSet(1, -128)), ReadError::Damaged},
        {"offset 1 inside the table", withImage(offsetSet(1, 64)), ReadError::Damaged},
        {"offset 5 past the image", withImage(offsetSet(5, o5 + 4)), ReadError::Damaged},
        {"offset 5 huge", withImage(offsetSet(5, std::numeric_limits<qint32>::max())), ReadError::Damaged},
        {"odd header length", withImage(offsetSet(2, o2 - 1)), ReadError::Damaged},
        {"odd records length", withImage(offsetSet(3, o3 - 1)), ReadError::Damaged},
        {"cut-off section not 8", withImage(offsetSet(4, o4 + 4)), ReadError::Damaged},
        {"order section over 400", withImage([&](QByteArray &i) { i.append(8, '\0'); setInt32(i, 20, o5 + 8); }),
         ReadError::Damaged},
        {"order section not a multiple of 4", withImage(offsetSet(5, o5 - 2)), ReadError::None},
        {"empty header", withImage([&](QByteArray &i) { setInt32(i, 8, 128); }), ReadError::WrongPassword},
        {"header not starting with the magic", withImage([&](QByteArray &i) { setInt32(i, 4, 130); }),
         ReadError::WrongPassword},
        {"garbage", QByteArray(4096, '\x5c'), ReadError::WrongPassword},
    };
    for (const auto &c : cases) {
        const LoadedDatabase loaded = loadFileBytes(c.file, Password, cipher, PassPhrase, Now);
        EXPECT_EQ(loaded.error, c.expected) << c.name;
        // imageRead must agree with the outcome: true exactly when the error is None.
        EXPECT_EQ(loaded.imageRead, c.expected == ReadError::None) << c.name;
    }
    // The 12-byte block yields no dates although the image loads.
    EXPECT_TRUE(loadFileBytes(blockOfTwelve(), Password, cipher, PassPhrase, Now).blockDates.isEmpty());
}

// Random damage anywhere in a valid file never crashes or reads out of bounds (ASan/UBSan).
TEST(DatabaseFile, MutatedFilesNeverCrash)
{
    TestCipher cipher;
    cipher.transparent = true;
    const QByteArray good = makeFile(cipher, sampleImage(), {45306.5, 45307.5});
    QRandomGenerator rng(20240115);
    // Seeded, so a failing round can be replayed.
    for (int round = 0; round < 3000; ++round) {
        QByteArray file = good;
        const int changes = 1 + int(rng.bounded(4));
        for (int i = 0; i < changes; ++i) {
            // at stays below the current size, which an earlier truncation in the same round may
            // have shrunk.
            const qsizetype at = qsizetype(rng.bounded(quint32(file.size())));
            // One byte overwritten, four bytes overwritten with a random int32 when they fit, or a
            // cut to at least one byte.
            switch (rng.bounded(3)) {
            case 0:
                file[at] = char(rng.bounded(256));
                break;
            case 1:
                if (at + 4 <= file.size())
                    setInt32(file, at, qint32(rng.generate()));
                break;
            default:
                file.truncate(std::max<qsizetype>(at, 1));
                break;
            }
        }
        const LoadedDatabase loaded = loadFileBytes(file, Password, cipher, PassPhrase, Now);
        // Whatever loads must keep the loader's rules: DatabaseId empty or usable, cut-off not
        // after Now, and every block date finite.
        if (loaded.imageRead) {
            Header header;
            readHeaderFields(loaded.headerText, header);
            EXPECT_TRUE(header.DatabaseId.isEmpty() || isUsableDatabaseId(header.DatabaseId));
            EXPECT_LE(loaded.eventCutoff, Now);
        }
        for (const double date : loaded.blockDates)
            EXPECT_TRUE(std::isfinite(date));
    }
}

// The production cipher: right password, blanks around it, wrong password, block with none.
TEST(DatabaseFile, RealCipherRoundTrip)
{
    const Cipher &cipher = defaultCipher();
    const QString phrase = Crypto::BuiltInPassPhrase();
    QByteArray image = sampleImage();
    ASSERT_TRUE(cipher.encrypt(image, Password));
    QByteArray block = buildEventsBlock({45306.5, 45307.25});
    ASSERT_TRUE(cipher.encrypt(block, phrase));
    QByteArray file = framePayload(image, block);
    file.append(4, '\0');
    // The trailer equals the payload length.
    setInt32(file, file.size() - 4, qint32(file.size() - 4));

    // A leading blank is ignored with the real cipher too.
    const LoadedDatabase loaded = loadFileBytes(file, QStringLiteral(" ") + Password, cipher, phrase, Now);
    ASSERT_EQ(loaded.error, ReadError::None);
    EXPECT_FALSE(loaded.oldFormat);
    EXPECT_EQ(loaded.recordsText, joinRecords(splitRecords(loaded.recordsText)));
    EXPECT_EQ(loaded.blockDates, (QList<double>{45306.5, 45307.25}));
    // Only the capital C differs, so the key is case-sensitive.
    EXPECT_EQ(loadFileBytes(file, QStringLiteral("Correct horse"), cipher, phrase, Now).error,
              ReadError::WrongPassword);
    // No password gives no error and no image, but both dates are read with the phrase.
    const LoadedDatabase locked = loadFileBytes(file, QString(), cipher, phrase, Now);
    EXPECT_EQ(locked.error, ReadError::None);
    EXPECT_FALSE(locked.imageRead);
    EXPECT_EQ(locked.blockDates.size(), 2);
}

// The fuzzer's seed files, laid out independently of the writer, read as the layout says.
TEST(DatabaseFile, SeedFilesFollowTheLayout)
{
    TestCipher cipher;
    cipher.transparent = true;
    // The seeds are read from the source tree, so they do not depend on the writer; the cipher is
    // set transparent as in MutatedFilesNeverCrash.
    const QString seeds = QStringLiteral(KORVANLET_SOURCE_DIR "/tests/fuzz/seeds/");
    const LoadedDatabase loaded
        = loadFileBytes(TestSupport::readAll(seeds + QStringLiteral("database.bin")), Password, cipher, PassPhrase, Now);
    ASSERT_EQ(loaded.error, ReadError::None);
    EXPECT_EQ(loaded.blockDates, (QList<double>{45306.5, 45400.25}));
    EXPECT_EQ(loaded.eventCutoff, 45000.0);
    const QStringList records = splitRecords(loaded.recordsText);
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records.at(0), QStringLiteral("Login: jane\t") + stampOfBits(std::bit_cast<quint64>(45306.0)));
    EXPECT_EQ(records.at(1).front(), QChar(u'\0'));
    EXPECT_TRUE(records.at(2).isEmpty());
    // The stored entries give display order {3, 0} over the four records.
    EXPECT_EQ(orderFromEntries(loaded.orderEntries, records.size()), (QList<int>{3, 0}));
    Header header;
    readHeaderFields(loaded.headerText, header);
    EXPECT_EQ(header.DatabaseId, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(header.LastChangeDate, 45306.5);
    EXPECT_EQ(header.BackupEnabled, 1);
    EXPECT_EQ(header.BackupEmail, QStringLiteral("a@b.example"));
    EXPECT_EQ(header.UploadStatus, QStringLiteral("ok"));

    // image.bin is a bare image given straight to parseImage, and it must hold the same records
    // text.
    const ParsedImage image = parseImage(TestSupport::readAll(seeds + QStringLiteral("image.bin")));
    EXPECT_EQ(image.error, ReadError::None);
    EXPECT_EQ(image.recordsText, loaded.recordsText);
}

namespace {

// A payload in memory that counts the bytes read from it.
class CountingSource : public PayloadSource {
public:
    // Serves reads from an in-memory copy of the payload.
    explicit CountingSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 length() const override { return m_bytes.size(); }
    // Counts the requested count, not the bytes returned, so a read running past the end still
    // adds what was asked.
    QByteArray read(qint64 offset, qint64 count) const override
    {
        bytesRead += count;
        return m_bytes.mid(offset, count);
    }
    // Mutable because read is const; it totals every call.
    mutable qint64 bytesRead = 0;

private:
    QByteArray m_bytes;
};

// The test cipher, recording the size of every decryption.
class CountingCipher : public TestCipher {
public:
    // Logs the input size before decrypting, so the list holds ciphertext lengths in call order.
    bool decrypt(QByteArray &data, const QString &password, bool newFormat) const override
    {
        decrypted.append(data.size());
        return TestCipher::decrypt(data, password, newFormat);
    }
    mutable QList<qsizetype> decrypted;
};

} // namespace

// Each step reads and decrypts only what it needs: the locked open the block alone, a wrong
// password (or another kind of file) the image's first blocks in each format, the right one
// the whole image once.
TEST(DatabaseFile, LoaderReadsOnlyWhatEachStepNeeds)
{
    QStringList records;
    // 2000 long records make the image larger than 100 × MagicCheckBytes, so a full read stands
    // well apart from a magic check.
    for (int i = 0; i < 2000; ++i)
        records.append(QStringLiteral("Record %1 with a body long enough to make the image large\t").arg(i)
                       + stampOfBits(0x40E61F4000000000ULL));
    const QByteArray image = buildImage(buildHeaderText(newHeader()), joinRecords(records), 45000.0, {0});
    CountingCipher cipher;
    // The old-format image and its own block make the old-format payload.
    QByteArray oldImage = cipher.encrypted(image, Password, false);
    QByteArray oldBlock = buildEventsBlock({45310.0});
    ASSERT_TRUE(cipher.encrypt(oldBlock, PassPhrase));
    const QByteArray newFile = makeFile(cipher, image, {45310.0});
    // The file size and its trailer give the payload length; the payload's last int32 is the block
    // length.
    const qint64 payloadLength = locatePayload(newFile.size(), int32At(newFile, newFile.size() - 4)).payloadLength;
    const QByteArray newPayload = newFile.left(payloadLength);
    const QByteArray oldPayload = framePayload(oldImage, oldBlock);
    const qint64 blockLength = int32At(newPayload, newPayload.size() - 4);
    // Image length = payload - block - 4.
    const qint64 imageLength = newPayload.size() - blockLength - 4;
    ASSERT_GT(imageLength, 100 * MagicCheckBytes);

    const struct {
        const char *name;
        QByteArray payload;
        QString password;
        ReadError error;
        bool imageRead;
        qint64 bytesRead;
        QList<qsizetype> decrypted;
        // Reads and decryptions differ by case. Locked reads the 4-byte length and the block. A
        // wrong password adds a MagicCheckBytes read in each format. The right password reads the
        // check, then imageLength more. The old format fails the new check, passes the old one,
        // then reads the image. The callback reports imageLength before the full read.
        QList<qint64> announced; // image lengths told before the whole image is read
    } cases[] = {
        {"locked", newPayload, QString(), ReadError::None, false, 4 + blockLength, {blockLength}, {}},
        {"wrong password", newPayload, QStringLiteral("wrong"), ReadError::WrongPassword, false,
         4 + blockLength + 2 * MagicCheckBytes, {blockLength, MagicCheckBytes, MagicCheckBytes}, {}},
        {"right password", newPayload, Password, ReadError::None, true, 4 + blockLength + MagicCheckBytes + imageLength,
         {blockLength, MagicCheckBytes, imageLength}, {imageLength}},
        {"old format", oldPayload, Password, ReadError::None, true,
         4 + blockLength + 2 * MagicCheckBytes + imageLength,
         {blockLength, MagicCheckBytes, MagicCheckBytes, imageLength}, {imageLength}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every payload shares one block length, so the expected counts hold for each.
        ASSERT_EQ(qint64(int32At(c.payload, c.payload.size() - 4)), blockLength);
        // The cipher is shared across cases, so its log is cleared each time.
        cipher.decrypted.clear();
        const CountingSource source(c.payload);
        QList<qint64> announced;
        const LoadedDatabase loaded
            = loadPayload(source, c.password, cipher, PassPhrase, Now, [&](qint64 length) { announced.append(length); });
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(loaded.error, c.error);
        EXPECT_EQ(loaded.imageRead, c.imageRead);
        EXPECT_EQ(loaded.blockDates, QList<double>{45310.0});
        EXPECT_EQ(source.bytesRead, c.bytesRead);
        EXPECT_EQ(cipher.decrypted, c.decrypted);
        if (c.imageRead) {
            EXPECT_EQ(splitRecords(loaded.recordsText), records);
        }
    }
}

// What the records read disagree with: a record without its TAB and stamp at the end (cut short,
// or two run together when a separator is lost), order entries past the count or negative, and a
// header without its ten fields. An empty element is a vacant slot, not damage.
TEST(DatabaseFile, FindDamageTable)
{
    const QString stamp = stampOfBits(0x40E61F4000000000ULL);
    const QString sound = QStringLiteral("Login: jane\t") + stamp;
    const QString deletedSound = QChar(u'\0') + sound;
    // A body of nothing but a TAB, with a stamp of TABs, still counts as sound.
    const QString emptyBody = QStringLiteral("\t") + stampOfBits(0x0009000900090009ULL);
    const QString header = buildHeaderText(newHeader());
    struct Case {
        const char *name;
        QString header;
        QStringList records;
        QList<qint32> order;
        QList<int> broken;
        int missing;
        bool headerDamaged;
    };
    // Worked: "Pin\t12" has a TAB but only two units after it, so it is broken like "Login: ja".
    // Order {1,2,7,-5} over one record counts 2, 7 and -5 as missing, 3 in all. Dropping the last
    // field marks the header damaged. A separator run through BreakSeparator inside a note is not
    // damage.
    const Case cases[] = {
        {"sound", header, {sound, deletedSound, emptyBody}, {3, 1, 0, 0}, {}, 0, false},
        {"no records", header, {}, {0, 0}, {}, 0, false},
        {"two run together", header, {sound, sound + QStringLiteral("x%&^%&") + sound}, {1, 2}, {1}, 0, false},
        {"cut short", header, {sound, QStringLiteral("Login: ja"), QStringLiteral("Pin\t12")}, {}, {1, 2}, 0, false},
        {"vacant slots", header, {QString(), sound, QString(), deletedSound}, {2, 4}, {}, 0, false},
        // The first record's TAB and stamp garbled, one character of the separator changed.
        {"run together, end lost", header,
         {sound, QStringLiteral("Login: jane\u7a31\u0c02") + QString(DatabaseSeparator()).replace(9, 1, QChar(u'P'))
                     + sound},
         {}, {1}, 0, false},
        // The changed character in the middle leaves seven of the separator on either side.
        {"run together, middle changed", header,
         {QStringLiteral("Login: jane\u7a31\u0c02") + QString(DatabaseSeparator()).replace(7, 1, QChar(u'P')) + sound,
          QStringLiteral("Login: jane\u7a31\u0c02") + QString(DatabaseSeparator()).replace(14, 1, QChar(u'P')) + sound},
         {}, {0, 1}, 0, false},
        {"separator typed into a record", header,
         {QStringLiteral("Note ") + BreakSeparator(DatabaseSeparator() + DatabaseSeparator()) + QChar(u'\t') + stamp},
         {}, {}, 0, false},
        {"order past the count", header, {sound}, {1, 2, 7, -5}, {}, 3, false},
        {"header cut", header.left(header.lastIndexOf(DatabaseSeparator())), {sound}, {1}, {}, 0, true},
    };
    // A long list is checked in ranges: its damaged records still come in record order.
    QStringList many;
    QList<int> manyBroken;
    for (int i = 0; i < 10000; ++i) {
        // Records 7, 1241, 2475 and so on every 1234, plus the last, are cut; the expected list is
        // built in ascending order.
        const bool cut = i % 1234 == 7 || i == 9999;
        many.append(cut ? QStringLiteral("Login: ja") : sound);
        if (cut)
            manyBroken.append(i);
    }
    const std::vector<Case> all = [&] {
        std::vector<Case> list(std::begin(cases), std::end(cases));
        list.push_back({"many records", header, many, {}, manyBroken, 0, false});
        return list;
    }();
    for (const auto &c : all) {
        SCOPED_TRACE(c.name);
        const Damage damage = findDamage(c.header, c.records, c.order);
        EXPECT_EQ(damage.brokenRecords, c.broken);
        EXPECT_EQ(damage.missingOrdered, c.missing);
        EXPECT_EQ(damage.header, c.headerDamaged);
        // any() must be true exactly when at least one of the three findings is present.
        EXPECT_EQ(damage.any(), !c.broken.isEmpty() || c.missing > 0 || c.headerDamaged);
    }
}
