#include "database/DatabaseFile.h"

#include "foundation/InRanges.h"
#include "foundation/VbDate.h"

#include <QStringMatcher>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <new>

namespace DatabaseFile {
namespace {

// Look-alike of the separator's first character ('%'), itself not part of the separator.
constexpr char16_t SeparatorBreaker = u'\uFF05';

qint32 readInt32(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

double readDouble(const QByteArray &bytes, qint64 offset)
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.constData() + offset));
}

void writeInt32(QByteArray &bytes, qint64 offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

void writeDouble(QByteArray &bytes, qint64 offset, double value)
{
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), bytes.data() + offset);
}

void writeText(QByteArray &bytes, qint64 offset, const QString &text)
{
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data() + offset);
}

// Byte count must be even.
QString readText(const QByteArray &bytes, qint64 offset, qint64 byteCount)
{
    QString text(byteCount / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData() + offset, text.size(), text.data());
    return text;
}

QByteArray magicBytes()
{
    const QString &magic = DatabaseMagic();
    QByteArray bytes(magic.size() * 2, '\0');
    writeText(bytes, 0, magic);
    return bytes;
}

bool hasMagic(const QByteArray &image)
{
    static const QByteArray magic = magicBytes();
    return image.size() >= MinImageBytes && QByteArrayView(image).sliced(SectionTableBytes, magic.size()) == magic;
}

class BytesSource : public PayloadSource {
public:
    explicit BytesSource(const QByteArray &bytes) : m_bytes(bytes) {}
    qint64 length() const override { return m_bytes.size(); }
    QByteArray read(qint64 offset, qint64 count) const override { return m_bytes.mid(offset, count); }

private:
    const QByteArray &m_bytes;
};

} // namespace

const QString &DatabaseSeparator()
{
    static const QString separator = QStringLiteral("%&^%&^%$#@$#^&*");
    return separator;
}

const QString &DatabaseMagic()
{
    static const QString magic = QStringLiteral("Korvanlet Database");
    return magic;
}

QString keyPassword(const QString &password)
{
    qsizetype start = 0;
    qsizetype end = password.size();
    while (start < end && password.at(start) == u' ')
        ++start;
    while (end > start && password.at(end - 1) == u' ')
        --end;
    return password.mid(start, end - start);
}

bool isUsableDatabaseId(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
               || u == u'{' || u == u'}' || u == u'-';
    });
}

QString buildHeaderText(const Header &header)
{
    const QStringList fields{
        DatabaseMagic(),
        QStringLiteral("1"),
        BreakSeparator(header.DatabaseId),
        VbDate::DateToStamp(header.LastChangeDate),
        QString::number(header.BackupEnabled),
        BreakSeparator(header.BackupEmail),
        VbDate::DateToStamp(header.LastUploadDone),
        BreakSeparator(header.UploadId),
        VbDate::DateToStamp(header.LastUploadStart),
        BreakSeparator(header.UploadStatus),
    };
    return fields.join(DatabaseSeparator());
}

void readHeaderFields(const QString &headerText, Header &header)
{
    const QStringList fields = headerText.split(DatabaseSeparator());
    const auto field = [&fields](qsizetype i) -> const QString * {
        return i < fields.size() ? &fields.at(i) : nullptr;
    };
    if (const QString *f = field(1))
        header.HeaderField1 = *f;
    if (const QString *f = field(2); f != nullptr && isUsableDatabaseId(*f))
        header.DatabaseId = *f;
    if (const QString *f = field(3))
        header.LastChangeDate = VbDate::key(VbDate::StampToDate(*f));
    if (const QString *f = field(4)) {
        bool ok = false;
        const int value = f->trimmed().toInt(&ok);
        if (ok && value >= 0 && value <= 255)
            header.BackupEnabled = quint8(value);
    }
    if (const QString *f = field(5))
        header.BackupEmail = *f;
    if (const QString *f = field(6))
        header.LastUploadDone = VbDate::key(VbDate::StampToDate(*f));
    if (const QString *f = field(7))
        header.UploadId = *f;
    if (const QString *f = field(8))
        header.LastUploadStart = VbDate::key(VbDate::StampToDate(*f));
    if (const QString *f = field(9))
        header.UploadStatus = *f;
}

QString joinRecords(const QStringList &records)
{
    return records.join(DatabaseSeparator());
}

QStringList splitRecords(const QString &recordsText)
{
    if (recordsText.isEmpty())
        return {};
    // As QString::split: the separators are found from the front, each after the one before.
    // The records are then copied out in ranges side by side.
    const QString &separator = DatabaseSeparator();
    const QStringMatcher matcher(separator);
    QList<qsizetype> starts{0};
    for (qsizetype at = matcher.indexIn(recordsText); at >= 0;
         at = matcher.indexIn(recordsText, at + separator.size()))
        starts.append(at + separator.size());
    const qsizetype count = starts.size();
    // Made at its full size: the list is kept while the database is open, with no room to grow.
    QStringList records(count);
    QString *out = records.data();
    constexpr qsizetype RecordsPerRange = 2048;
    InRanges(0, count, RecordsPerRange, [&](qsizetype, qsizetype first, qsizetype last) {
        for (qsizetype i = first; i < last; ++i) {
            const qsizetype end = i + 1 < count ? starts[i + 1] - separator.size() : recordsText.size();
            out[i] = recordsText.sliced(starts[i], end - starts[i]);
        }
    });
    return records;
}

QString BreakSeparator(const QString &text)
{
    QString result = text;
    for (qsizetype at = result.indexOf(DatabaseSeparator()); at >= 0;
         at = result.indexOf(DatabaseSeparator(), at))
        result[at] = QChar(SeparatorBreaker);
    return result;
}

QByteArray buildImage(const QString &headerText, const QString &recordsText, double eventCutoff,
                      const QList<int> &order)
{
    const qint64 headerBytes = qint64(headerText.size()) * 2;
    const qint64 recordsBytes = qint64(recordsText.size()) * 2;
    qint32 offsets[6];
    offsets[0] = 0;
    offsets[1] = SectionTableBytes;
    offsets[2] = qint32(offsets[1] + headerBytes);
    offsets[3] = qint32(offsets[2] + recordsBytes);
    offsets[4] = offsets[3] + CutoffBytes;
    offsets[5] = offsets[4] + OrderBytes;

    // Every byte is written below: the texts and the cutoff in full, the rest zeroed first.
    QByteArray image(offsets[5], Qt::Uninitialized);
    std::fill_n(image.data(), offsets[1], '\0');
    std::fill_n(image.data() + offsets[4], OrderBytes, '\0');
    writeText(image, offsets[1], headerText);
    writeText(image, offsets[2], recordsText);
    writeDouble(image, offsets[3], eventCutoff);
    const qsizetype stored = std::min<qsizetype>(order.size(), OrderEntries);
    for (qsizetype i = 0; i < stored; ++i)
        writeInt32(image, offsets[4] + 4 * i, order.at(i) + 1);
    for (int i = 0; i < 6; ++i)
        writeInt32(image, 4 * i, offsets[i]);
    return image;
}

ParsedImage parseImage(const QByteArray &image)
{
    ParsedImage parsed;
    const qint64 length = image.size();
    if (!hasMagic(image)) {
        parsed.error = ReadError::WrongPassword;
        return parsed;
    }

    qint64 offsets[6];
    for (int i = 1; i <= 5; ++i)
        offsets[i] = readInt32(image, 4 * i);
    const bool sound = offsets[1] >= SectionTableBytes && offsets[1] <= offsets[2]
                       && offsets[2] <= offsets[3] && offsets[3] <= offsets[4]
                       && offsets[4] <= offsets[5] && offsets[5] <= length
                       && (offsets[2] - offsets[1]) % 2 == 0 && (offsets[3] - offsets[2]) % 2 == 0
                       && offsets[4] - offsets[3] == CutoffBytes && offsets[5] - offsets[4] <= OrderBytes;
    if (!sound) {
        parsed.error = ReadError::Damaged;
        return parsed;
    }

    parsed.headerText = readText(image, offsets[1], offsets[2] - offsets[1]);
    if (parsed.headerText.isEmpty() || !parsed.headerText.startsWith(DatabaseMagic())) {
        parsed.error = ReadError::WrongPassword;
        return parsed;
    }
    parsed.recordsText = readText(image, offsets[2], offsets[3] - offsets[2]);
    parsed.eventCutoff = readDouble(image, offsets[3]);
    const qint64 entries = (offsets[5] - offsets[4]) / 4;
    parsed.orderEntries.reserve(entries);
    for (qint64 i = 0; i < entries; ++i)
        parsed.orderEntries.append(readInt32(image, offsets[4] + 4 * i));
    return parsed;
}

QList<int> orderFromEntries(const QList<qint32> &entries, qsizetype recordCount)
{
    QList<int> order;
    for (const qint32 value : entries) {
        if (value < 1 || value - 1 >= recordCount)
            continue;
        if (!order.contains(value - 1))
            order.append(value - 1);
    }
    return order;
}

namespace {

// True when the record holds the separator with exactly one character changed, other than the
// form BreakSeparator writes. That is what a damaged block leaves when it took the end (TAB and
// stamp) of one record and one character of the separator after it: the two records run
// together, with the TAB of the second at the end. A window that differs in one place matches
// either the separator's first seven characters or its last eight, so only their occurrences
// are checked.
bool holdsDamagedSeparator(const QString &record)
{
    const QString &separator = DatabaseSeparator();
    constexpr qsizetype Half = 7;
    // Such a window holds the first seven characters of the separator or its last eight
    // unchanged, and so every character the two parts share: a record that lacks one of them,
    // which the library's fast search tells, needs no closer look.
    static const QString shared = [&separator] {
        QString both;
        for (const QChar c : QStringView(separator).left(Half)) {
            if (QStringView(separator).mid(Half).contains(c) && !both.contains(c))
                both.append(c);
        }
        return both;
    }();
    if (!std::all_of(shared.cbegin(), shared.cend(), [&record](QChar c) { return record.contains(c); }))
        return false;
    // Such a window holds seven characters of the separator in a row (the changed one leaves
    // 14 around it), all of them ASCII: a record without such a run needs no closer look.
    static const std::array<bool, 128> inSeparator = [&separator] {
        std::array<bool, 128> in{};
        for (const QChar c : separator) {
            if (c.unicode() < in.size())
                in[c.unicode()] = true;
        }
        return in;
    }();
    int run = 0;
    for (const QChar c : record) {
        const char16_t u = c.unicode();
        run = u < 128 && inSeparator[u] ? run + 1 : 0;
        if (run == 7)
            break;
    }
    if (run < 7)
        return false;
    const qsizetype length = separator.size();
    const auto damagedAt = [&](qsizetype start) {
        if (start < 0 || start > record.size() - length)
            return false;
        qsizetype changed = -1;
        for (qsizetype k = 0; k < length; ++k) {
            if (record.at(start + k) == separator.at(k))
                continue;
            if (changed >= 0)
                return false;
            changed = k;
        }
        return changed >= 0 && !(changed == 0 && record.at(start) == QChar(SeparatorBreaker));
    };
    const QStringView head = QStringView(separator).left(Half);
    const QStringView tail = QStringView(separator).mid(Half);
    for (qsizetype at = record.indexOf(head); at >= 0; at = record.indexOf(head, at + 1)) {
        if (damagedAt(at))
            return true;
    }
    for (qsizetype at = record.indexOf(tail); at >= 0; at = record.indexOf(tail, at + 1)) {
        if (damagedAt(at - Half))
            return true;
    }
    return false;
}

} // namespace

Damage findDamage(const QString &headerText, const QStringList &records, const QList<qint32> &orderEntries)
{
    constexpr qsizetype StampedEnd = 5; // TAB and the 4-unit stamp
    Damage damage;
    damage.header = headerText.count(DatabaseSeparator()) != HeaderFieldCount - 1;
    // The records are checked in ranges side by side, each range's finds kept apart and joined
    // in record order.
    constexpr qsizetype RecordsPerRange = 2048;
    std::array<QList<int>, InRangesMax> broken;
    InRanges(0, records.size(), RecordsPerRange, [&](qsizetype range, qsizetype first, qsizetype last) {
        QList<int> &found = broken[std::size_t(range)];
        for (qsizetype i = first; i < last; ++i) {
            const QString &record = records.at(i);
            // An empty element is a vacant slot, which moving a record to the top leaves behind.
            if (record.isEmpty())
                continue;
            if (record.size() < StampedEnd || record.indexOf(u'\t') != record.size() - StampedEnd
                || holdsDamagedSeparator(record))
                found.append(int(i));
        }
    });
    for (const QList<int> &found : broken)
        damage.brokenRecords.append(found);
    for (const qint32 value : orderEntries) {
        if (value < 0 || (value >= 1 && value - 1 >= records.size()))
            ++damage.missingOrdered;
    }
    return damage;
}

QByteArray buildEventsBlock(const QList<double> &runDates)
{
    QByteArray block(runDates.size() * 8, '\0');
    for (qsizetype i = 0; i < runDates.size(); ++i)
        writeDouble(block, 8 * i, runDates.at(i));
    return block;
}

QList<double> parseEventsBlock(const QByteArray &plainBlock)
{
    QList<double> dates;
    const qsizetype count = plainBlock.size() / 8;
    dates.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        dates.append(VbDate::key(readDouble(plainBlock, 8 * i)));
    return dates;
}

QByteArray framePayload(const QByteArray &encryptedImage, const QByteArray &encryptedBlock)
{
    QByteArray payload;
    payload.reserve(encryptedImage.size() + encryptedBlock.size() + 4);
    payload.append(encryptedImage);
    payload.append(encryptedBlock);
    payload.append(4, '\0');
    writeInt32(payload, payload.size() - 4, qint32(encryptedBlock.size()));
    return payload;
}

TrailerPlan planWrite(qint64 oldFileLength, qint64 payloadLength, double random)
{
    TrailerPlan plan;
    if (oldFileLength > payloadLength + 4) {
        plan.tailFrom = payloadLength;
        plan.tailLength = oldFileLength - payloadLength - 4;
        plan.trailer = qint32(payloadLength);
        return plan;
    }
    // Round half to even (the default rounding mode); the result stays within [P, 2^31 - 1].
    const double span = 2147483648.0 - double(payloadLength) - 1.0;
    const double decoy = std::nearbyint(span * random + double(payloadLength));
    plan.trailer = qint32(std::clamp(decoy, double(payloadLength), 2147483647.0));
    return plan;
}

PayloadLocation locatePayload(qint64 fileLength, qint32 trailer)
{
    PayloadLocation location;
    if (fileLength < MinFileLength) {
        location.error = ReadError::Damaged;
        return location;
    }
    if (trailer < 0) {
        location.error = ReadError::EmptyPayload;
        return location;
    }
    location.payloadLength = trailer <= fileLength - 4 ? qint64(trailer) : fileLength - 4;
    if (location.payloadLength < MinPayloadLength)
        location.error = ReadError::EmptyPayload;
    else if (location.payloadLength > MaxPayloadLength)
        location.error = ReadError::Damaged;
    return location;
}

LoadedDatabase loadPayload(const PayloadSource &payload, const QString &password, const Cipher &cipher,
                           const QString &passPhrase, double now, const std::function<void(qint64)> &beforeImage)
{
    LoadedDatabase loaded;
    const qint64 payloadLength = payload.length();
    if (payloadLength < MinPayloadLength) {
        loaded.error = ReadError::EmptyPayload;
        return loaded;
    }
    const QByteArray lengthBytes = payload.read(payloadLength - 4, 4);
    if (lengthBytes.size() != 4) {
        loaded.error = ReadError::Damaged;
        return loaded;
    }
    const qint64 storedBlockLength = readInt32(lengthBytes, 0);
    // A block length that leaves no room for an image cannot be trusted: the block is left out,
    // and the rest is only checked for the magic, to tell a damaged database from another file.
    const bool blockLengthSound = storedBlockLength >= 0 && storedBlockLength <= payloadLength - MinPayloadLength;
    const qint64 blockLength = blockLengthSound ? storedBlockLength : 0;
    const qint64 imageLength = payloadLength - blockLength - 4;

    // A block of broken length, or one that does not decrypt, is left out rather than read as dates.
    if (blockLength > 0 && blockLength % 8 == 0) {
        QByteArray block = payload.read(imageLength, blockLength);
        if (block.size() == blockLength && cipher.decrypt(block, passPhrase, true))
            loaded.blockDates = parseEventsBlock(block);
    }

    const QString key = keyPassword(password);
    if (key.isEmpty())
        return loaded;
    if (imageLength % 8 != 0) {
        loaded.error = ReadError::Damaged;
        return loaded;
    }

    const qint64 headLength = std::min(imageLength, MagicCheckBytes);
    for (const bool newFormat : {true, false}) {
        // A wrong password or another kind of file shows in the first blocks already: the rest of
        // a large file is then neither read nor decrypted.
        QByteArray head = payload.read(0, headLength);
        if (head.size() != headLength || !cipher.decrypt(head, key, newFormat)) {
            loaded.error = ReadError::Damaged;
            return loaded;
        }
        if (!hasMagic(head))
            continue;
        if (beforeImage)
            beforeImage(imageLength);
        QByteArray image = payload.read(0, imageLength);
        if (image.size() != imageLength || !cipher.decrypt(image, key, newFormat)) {
            loaded.error = ReadError::Damaged;
            return loaded;
        }
        ParsedImage parsed = parseImage(image);
        if (parsed.error == ReadError::WrongPassword)
            continue;
        if (parsed.error != ReadError::None || !blockLengthSound) {
            loaded.error = ReadError::Damaged;
            return loaded;
        }
        loaded.imageRead = true;
        loaded.oldFormat = !newFormat;
        loaded.headerText = std::move(parsed.headerText);
        loaded.recordsText = std::move(parsed.recordsText);
        loaded.eventCutoff = std::min(VbDate::key(parsed.eventCutoff), now);
        loaded.orderEntries = std::move(parsed.orderEntries);
        return loaded;
    }
    loaded.error = ReadError::WrongPassword;
    return loaded;
}

LoadedDatabase loadPayload(const QByteArray &payload, const QString &password, const Cipher &cipher,
                           const QString &passPhrase, double now)
{
    return loadPayload(BytesSource(payload), password, cipher, passPhrase, now);
}

LoadedDatabase loadFileBytes(const QByteArray &fileBytes, const QString &password, const Cipher &cipher,
                             const QString &passPhrase, double now)
{
    const qint64 fileLength = fileBytes.size();
    const PayloadLocation location
        = locatePayload(fileLength, fileLength >= 4 ? readInt32(fileBytes, fileLength - 4) : 0);
    if (location.error != ReadError::None) {
        LoadedDatabase failed;
        failed.error = location.error;
        return failed;
    }
    try {
        return loadPayload(fileBytes.left(location.payloadLength), password, cipher, passPhrase, now);
    } catch (const std::bad_alloc &) {
        LoadedDatabase failed;
        failed.error = ReadError::Damaged;
        return failed;
    }
}

} // namespace DatabaseFile
