#pragma once

#include "foundation/Crypto.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The notes database file: its one byte layout, shared by the reader and the writer.
//
//   file    = encrypted image | encrypted reminder block (E bytes) | E | [stale tail] | trailer
//   image   = 32 section offsets | header text | records text | reminder cut-off | 100 order entries
//
// Integers are signed 32-bit little-endian, dates are little-endian doubles (OLE Automation dates),
// texts are UTF-16LE code units with no terminator. Every function here is pure; encryption goes
// through the Cipher interface so that layouts can be checked with a transparent cipher.
namespace DatabaseFile {

// Separates header fields and records; the format has no escaping.
[[nodiscard]] const QString &DatabaseSeparator();
// First header field; a decrypted image that does not carry it was read with the wrong key.
[[nodiscard]] const QString &DatabaseMagic();

inline constexpr int SectionTableBytes = 128;
inline constexpr int OrderEntries = 100;
inline constexpr int OrderBytes = OrderEntries * 4;
inline constexpr int CutoffBytes = 8;
// Image bytes needed to hold the section table and the magic text.
inline constexpr int MinImageBytes = SectionTableBytes + 36;
// A file shorter than this cannot be a database.
inline constexpr qint64 MinFileLength = 33;
// E, the block length, and at least one cipher block of the image.
inline constexpr qint64 MinPayloadLength = 12;
// Larger payloads are refused as damaged rather than read into memory.
inline constexpr qint64 MaxPayloadLength = qint64(1) << 30;
inline constexpr int HeaderFieldCount = 10;

// How a read ended; Database::ReadDatabase turns each into the outcome of an open.
enum class ReadError {
    None,
    Damaged,       // too short, undecryptable, or damaged structure behind a correct magic (81)
    EmptyPayload,  // the trailer leaves too few bytes for a payload (82)
    WrongPassword, // no magic in either cipher format (64)
};

// The encryption the file uses; the production one is Crypto's.
class Cipher {
public:
    virtual ~Cipher() = default;
    // Current format; pads and encrypts in place.
    [[nodiscard]] virtual Crypto::EncryptResult encrypt(QByteArray &data, const QString &password) const = 0;
    // Decrypts and unpads in place; a wrong password "succeeds" with garbage.
    [[nodiscard]] virtual bool decrypt(QByteArray &data, const QString &password, bool newFormat) const = 0;
};

// The cipher of Crypto.
[[nodiscard]] const Cipher &defaultCipher();

// Master password as used for the key: leading and trailing blanks removed.
[[nodiscard]] QString keyPassword(const QString &password);

// --- texts -----------------------------------------------------------------------------------

// The header values of the file (header field 0 is the magic text).
struct Header {
    QString HeaderField1 = QStringLiteral("0");
    QString DatabaseId;
    double LastChangeDate = 0;
    quint8 BackupEnabled = 0;
    QString BackupEmail;
    double LastUploadDone = 0;
    QString UploadId;
    double LastUploadStart = 0;
    QString UploadStatus;
};

// The ten header fields joined by the separator. Text fields that hold the separator get it broken.
[[nodiscard]] QString buildHeaderText(const Header &header);

// Takes header fields 1 to 9 into `header` as far as they are present and convertible; the rest
// keep their values. An id that could not be used safely in a settings key is taken as missing.
void readHeaderFields(const QString &headerText, Header &header);

// True when an id from a file may be used as part of a settings key.
[[nodiscard]] bool isUsableDatabaseId(const QString &id);

// The record strings joined by the separator.
[[nodiscard]] QString joinRecords(const QStringList &records);
// The records text split into record strings; an empty text holds no record.
[[nodiscard]] QStringList splitRecords(const QString &recordsText);

// A text that holds the separator would read back as two fields or records: one character of
// every occurrence is replaced by a look-alike that is not part of the separator.
[[nodiscard]] QString BreakSeparator(const QString &text);

// --- image -----------------------------------------------------------------------------------

// The plain image. `order` holds record indexes, top first; only the first 100 are stored.
[[nodiscard]] QByteArray buildImage(const QString &headerText, const QString &recordsText,
                                    double eventCutoff, const QList<int> &order);

struct ParsedImage {
    ReadError error = ReadError::None;
    QString headerText;
    QString recordsText;
    double eventCutoff = 0; // as stored (may be NaN)
    QList<qint32> orderEntries; // the stored entries (record index + 1, 0 unused), at most 100
};

// Takes a decrypted image apart. WrongPassword when the magic is missing or the header is empty,
// Damaged when the section table does not describe a sound image.
[[nodiscard]] ParsedImage parseImage(const QByteArray &image);

// Record indexes of the order entries: unused entries, duplicates and entries past the record
// count are dropped.
[[nodiscard]] QList<int> orderFromEntries(const QList<qint32> &entries, qsizetype recordCount);

// --- damage ----------------------------------------------------------------------------------

// Where the records read disagree with the file's own figures. The format has no checksum, but
// every record is written as body, TAB and a 4-unit stamp, with no TAB in the body, so a record
// that lost its end or ran together with the next (a separator destroyed) shows, also when the
// damage took the first record's TAB and left the separator with one character changed; so do
// order entries that name records past the count, and a header without its ten fields. An empty
// record is a vacant slot, not damage. Text altered inside a record does not show: the format has
// no check value.
struct Damage {
    QList<int> brokenRecords; // record indexes
    int missingOrdered = 0;   // order entries that name no record (or are negative)
    bool header = false;
    [[nodiscard]] bool any() const { return !brokenRecords.isEmpty() || missingOrdered > 0 || header; }
};
[[nodiscard]] Damage findDamage(const QString &headerText, const QStringList &records,
                                const QList<qint32> &orderEntries);

// --- reminder block --------------------------------------------------------------------------

// 8 bytes per date, in order.
[[nodiscard]] QByteArray buildEventsBlock(const QList<double> &runDates);
// The dates of a decrypted block (whole 8-byte groups; invalid dates become the zero date).
[[nodiscard]] QList<double> parseEventsBlock(const QByteArray &plainBlock);

// --- framing ---------------------------------------------------------------------------------

// Encrypted image, encrypted reminder block, block length.
[[nodiscard]] QByteArray framePayload(const QByteArray &encryptedImage, const QByteArray &encryptedBlock);

// What follows the payload in the file being written.
struct TrailerPlan {
    qint64 tailFrom = 0;   // stale bytes of the old file kept from this offset ...
    qint64 tailLength = 0; // ... this many of them (0: none)
    qint32 trailer = 0;    // then this value as the last 4 bytes
    [[nodiscard]] qint64 fileLength(qint64 payloadLength) const { return payloadLength + tailLength + 4; }
};

// The trailer rule: a file longer than payload + 4 keeps its length and its stale bytes, and the
// trailer is the payload length; otherwise the trailer is a decoy at or above the payload length
// (random in [0,1) chooses it) and the file ends right after it.
[[nodiscard]] TrailerPlan planWrite(qint64 oldFileLength, qint64 payloadLength, double random);

// Payload length from the file length and the trailer (the last 4 bytes).
struct PayloadLocation {
    ReadError error = ReadError::None;
    qint64 payloadLength = 0;
};
[[nodiscard]] PayloadLocation locatePayload(qint64 fileLength, qint32 trailer);

// --- reading ---------------------------------------------------------------------------------

struct LoadedDatabase {
    ReadError error = ReadError::None;
    QList<double> blockDates;  // reminder dates of the block, read with any password
    bool imageRead = false;    // false on the empty-password road and on every error
    bool oldFormat = false;    // the image was in the old cipher format
    QString headerText;
    QString recordsText;
    double eventCutoff = 0;    // valid, and not later than `now`
    QList<qint32> orderEntries;
};

// Where a payload's bytes come from: the file, read piece by piece, or bytes in memory.
class PayloadSource {
public:
    virtual ~PayloadSource() = default;
    [[nodiscard]] virtual qint64 length() const = 0;
    // count bytes from offset; fewer when they cannot be read.
    [[nodiscard]] virtual QByteArray read(qint64 offset, qint64 count) const = 0;
};

// Decrypted bytes from the image's start that hold the section table and the magic text, even
// after the most padding a decryption can strip (a multiple of the cipher block).
inline constexpr qint64 MagicCheckBytes = 176;

// Takes a payload apart and decrypts it, reading only what each step needs: the block length
// and the reminder block first; an empty (trimmed) password reads nothing more. Each cipher
// format is first tried on the image's first MagicCheckBytes; the whole image is read and
// decrypted only in a format whose start carries the magic; beforeImage, when given, is called
// with the image's length just before. `now` bounds the reminder cut-off.
[[nodiscard]] LoadedDatabase loadPayload(const PayloadSource &payload, const QString &password,
                                         const Cipher &cipher, const QString &passPhrase, double now,
                                         const std::function<void(qint64)> &beforeImage = {});
[[nodiscard]] LoadedDatabase loadPayload(const QByteArray &payload, const QString &password,
                                         const Cipher &cipher, const QString &passPhrase, double now);

// The whole file: length checks, trailer, then loadPayload.
[[nodiscard]] LoadedDatabase loadFileBytes(const QByteArray &fileBytes, const QString &password,
                                           const Cipher &cipher, const QString &passPhrase, double now);

} // namespace DatabaseFile
