#include "database/Database.h"
#include "database/DatabaseFile.h"
#include "database/DatabaseState.h"
#include "database/Recovery.h"

#include "database/internal/DatabaseStateAccess.h"
#include "foundation/Crypto.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/mdlLocalize.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <functional>

#include <cerrno>
#include <unistd.h>

namespace Database {
namespace {

QString displayPath(const QString &path)
{
    return api::CompactPath(path, true);
}

// The stale bytes that the trailer rule keeps, read from the file being replaced.
struct OldFile {
    bool readable = true;
    QString reason;
    qint64 length = 0;
    QByteArray tail;
};

OldFile readOldFile(const QString &path, qint64 payloadLength, double random,
                    DatabaseFile::TrailerPlan &plan)
{
    OldFile old;
    if (!QFileInfo::exists(path)) {
        plan = DatabaseFile::planWrite(0, payloadLength, random);
        return old;
    }
    // Anything but a regular file (a FIFO would block the open) is never written over.
    old.reason = api::IrregularFileReason(path);
    QFile file;
    if (!old.reason.isEmpty() || !api::OpenRegularFile(file, path)) {
        old.readable = false;
        return old;
    }
    old.length = file.size();
    plan = DatabaseFile::planWrite(old.length, payloadLength, random);
    if (plan.tailLength > 0) {
        old.readable = file.seek(plan.tailFrom);
        if (old.readable) {
            old.tail = file.read(plan.tailLength);
            old.readable = old.tail.size() == plan.tailLength;
        }
    }
    return old;
}

// How a folder that takes no new file refuses the temporary file of a safe write (a read-only
// folder, or another user's folder with the sticky bit), while the file itself may be writable.
bool refusedByFolder(const QString &reason)
{
    return reason == qt_error_string(EACCES) || reason == qt_error_string(EPERM);
}

// A file of the payload, the stale bytes kept of the old file, and the trailer.
QByteArray withTrailer(const QByteArray &payload, const DatabaseFile::TrailerPlan &trailer, const QByteArray &tail)
{
    QByteArray bytes;
    bytes.reserve(trailer.fileLength(payload.size()));
    bytes.append(payload);
    bytes.append(tail);
    bytes.append(4, '\0');
    qToLittleEndian<qint32>(trailer.trailer, bytes.data() + bytes.size() - 4);
    return bytes;
}

// Writes all of bytes to the descriptor from its current place. The system's reason when it
// cannot, or a short write named as such when the system takes no more bytes without one.
QString writeAll(int handle, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(handle, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return qt_error_string(errno);
        if (n == 0)
            return mdlLocalize::Translate(Msg::ShortWrite, QString::number(done), QString::number(bytes.size()));
        done += n;
    }
    return QString();
}

// The write in place of a folder that takes no new file. A complete copy of the new database goes
// to a recovery file first, marked as the copy of an unfinished write of this database, and stays
// there until the file is written and synced, so that a write cut part-way (a kill, a full disk, a
// file-size limit) leaves the records in the copy and the database's next open says so; without
// that copy nothing is written in place. A write that failed names the copy it kept; a copy that
// no recovery folder took names the last folder tried.
struct InPlaceWrite {
    api::WriteResult written;
    QString keptCopy;
    QString refusingFolder;
};

InPlaceWrite writeInPlaceBehindCopy(DatabaseState &state, const QString &path, const QByteArray &payload,
                                    const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return {{false, file.errorString()}, QString(), QString()};
    const RecoveryWrite copy = WriteUnfinishedWriteCopy(
        path, withTrailer(payload, DatabaseFile::planWrite(0, payload.size(), state.random()), QByteArray()));
    if (copy.path.isEmpty())
        return {{false, copy.reason}, QString(), copy.folder};
    // The bytes go over the file from its start. They reach at least its old length (the trailer
    // rule keeps the length), so nothing of the old content stays past them.
    if (const QString reason = writeAll(file.handle(), bytes); !reason.isEmpty())
        return {{false, reason}, copy.path, QString()};
    if (::fsync(file.handle()) != 0)
        return {{false, qt_error_string(errno)}, copy.path, QString()};
    RemoveFinishedWriteCopy(copy.path);
    return {{true, QString()}, QString(), QString()};
}

// A failed save: the changes stay marked for the next one, and the outcome names the message.
SaveOutcome failedSave(DatabaseState &state, Msg message, const QString &fileName, bool refreshBackupStatus,
                       const QString &reason = QString())
{
    state.list.Modified = true;
    SaveOutcome failed;
    failed.result = SaveResult::Failed;
    failed.message = message;
    failed.text = api::WithReason(fileName.isNull() ? mdlLocalize::Translate(message)
                                                    : mdlLocalize::Translate(message, fileName),
                                  reason);
    failed.reason = reason;
    failed.refreshBackupStatus = refreshBackupStatus;
    return failed;
}

// Writes the payload by the trailer rule: over the old file's stale tail, or as a compacted new
// file with the old one copied aside first. A file found damaged is copied before anything is
// written over it. Returns the failure, or nothing when the file is written.
std::optional<SaveOutcome> writePlannedFile(DatabaseState &state, const SavePlan &plan, const QByteArray &payload)
{
    const QString &path = plan.path;
    const double random = state.random();
    DatabaseFile::TrailerPlan trailer;
    QByteArray tail;
    std::function<bool()> beforeReplace;
    bool safetyCopyFailed = false;
    const QString safetyCopy = SafetyCopyPath(path);
    if (plan.compacted) {
        // The compacted file is new and shorter: no stale tail. The old file is copied aside
        // before the new one replaces it, so a complete database is always at one of the paths.
        trailer = DatabaseFile::planWrite(0, payload.size(), random);
        beforeReplace = [&] {
            QFile::remove(safetyCopy);
            safetyCopyFailed = !QFile::copy(path, safetyCopy);
            return !safetyCopyFailed;
        };
    } else {
        const OldFile old = readOldFile(path, payload.size(), random, trailer);
        if (!old.readable)
            return failedSave(state, Msg::CannotWriteDatabase, displayPath(path), false, old.reason);
        tail = old.tail;
    }
    // A file that read back damaged and could not be copied when it was opened is kept as it was
    // before anything is written over it: what could not be read may still be recovered from it.
    if (state.DamagedFile == path && QFileInfo::exists(path)) {
        if (!KeepDamagedCopy(path))
            return failedSave(state, Msg::CannotWriteDatabase, displayPath(path), false);
        state.DamagedFile.clear();
    }

    const QByteArray bytes = withTrailer(payload, trailer, tail);
    api::WriteResult written = api::WriteFileSafely(path, bytes, beforeReplace, api::FileMode::KeepExisting);
    // A folder that takes no temporary file still lets a writable database be written in place.
    if (!written && !plan.creating && !plan.compacted && refusedByFolder(written.reason)) {
        const InPlaceWrite inPlace = writeInPlaceBehindCopy(state, path, payload, bytes);
        if (!inPlace.keptCopy.isEmpty()) {
            if (path == state.DatabasePath)
                state.UnfinishedWriteCopies.append(inPlace.keptCopy);
            SaveOutcome failed = failedSave(state, Msg::CannotWriteDatabase, displayPath(path), false,
                                            inPlace.written.reason);
            failed.recoveryCopy = inPlace.keptCopy;
            failed.text += QStringLiteral("\r\n\r\n") + mdlLocalize::Translate(Msg::InPlaceWriteCut)
                           + QStringLiteral("\r\n") + inPlace.keptCopy;
            return failed;
        }
        if (!inPlace.refusingFolder.isEmpty()) {
            // The database's own file was not touched: what failed is the recovery folder.
            SaveOutcome failed = failedSave(state, Msg::CannotWriteDatabase, displayPath(path), false);
            failed.reason = inPlace.written.reason;
            failed.text += QStringLiteral("\r\n\r\n")
                           + api::WithReason(mdlLocalize::Translate(Msg::NoRecoveryFolderTookCopy, inPlace.refusingFolder),
                                             inPlace.written.reason);
            return failed;
        }
        written = inPlace.written;
    }
    if (written && path == state.DatabasePath) {
        // The file now holds these records whole: the copies that earlier cut writes of them
        // kept are plain recovery files from now on.
        for (const QString &copy : std::as_const(state.UnfinishedWriteCopies))
            ForgetUnfinishedWrite(copy);
        state.UnfinishedWriteCopies.clear();
    }
    if (written)
        return std::nullopt;
    if (safetyCopyFailed)
        return failedSave(state, Msg::CannotCreateSafetyCopy, displayPath(safetyCopy), true);
    if (plan.creating && !QFileInfo::exists(path))
        return failedSave(state, Msg::CannotCreateDatabase, displayPath(path), true, written.reason);
    return failedSave(state, Msg::CannotWriteDatabase, displayPath(path), false, written.reason);
}

// The state after a complete write: nothing left to save, and a compaction's records in place.
SaveOutcome applySaved(DatabaseState &state, const SavePlan &plan)
{
    state.list.Modified = false;
    if (plan.compacted) {
        // Only the safety copy this save made goes: a file of that name is otherwise the user's.
        QFile::remove(SafetyCopyPath(plan.path));
        state.list.Records = plan.compacted->Records;
        state.list.RecOrder.clear();
        for (const RecordIndex index : plan.compacted->order)
            state.list.RecOrder.add(index);
        // The deletions to undo name indexes that compaction has just renumbered.
        state.RecordUndo.clear();
    }
    SaveOutcome saved;
    saved.result = SaveResult::Saved;
    saved.path = plan.path;
    saved.compacted = plan.compacted.has_value();
    saved.refreshBackupStatus = true;
    return saved;
}

} // namespace

QString SafetyCopyPath(const QString &path)
{
    return path + QStringLiteral(".bac");
}

QString DamagedCopyPath(const QString &path)
{
    return path + QStringLiteral(".damaged");
}

bool KeepDamagedCopy(const QString &path)
{
    const QString copy = DamagedCopyPath(path);
    const QFileInfo existing(copy);
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
        return false;
    QFile file;
    if (!api::OpenRegularFile(file, path))
        return false;
    try {
        const QByteArray bytes = file.readAll();
        return bytes.size() == file.size() && api::WriteFileSafely(copy, bytes);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

CompactedRecords CompactRecords(const QStringList &records, const QList<RecordIndex> &order)
{
    struct Pair {
        int oldNumber;
        int newNumber;
    };
    QList<Pair> pairs;
    pairs.reserve(order.size());
    for (const RecordIndex index : order)
        pairs.append({index.value(), index.value()});

    CompactedRecords result;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString &record = records.at(i);
        if (record.isEmpty() || record.front() != QChar(u'\0')) {
            result.Records.append(record);
            continue;
        }
        for (Pair &pair : pairs) {
            if (pair.oldNumber > i)
                --pair.newNumber;
            else if (pair.oldNumber == i)
                pair.oldNumber = -1;
        }
    }
    for (const Pair &pair : pairs) {
        if (pair.oldNumber > -1)
            result.order.append(RecordIndex(pair.newNumber));
    }
    return result;
}

std::optional<SavePlan> PlanSave(const DatabaseState &state, const std::optional<QString> &RecordsText,
                                 const QString &path, const std::optional<QString> &Password, bool Compact)
{
    SavePlan plan;
    plan.path = path;
    plan.key = DatabaseFile::keyPassword(Password.value_or(state.MasterPassword));
    if (plan.key.isEmpty())
        return std::nullopt;
    // Compaction works on a copy that replaces the records only once the file is written.
    if (RecordsText) {
        plan.recordsText = *RecordsText;
    } else if (!Compact || state.list.Records.isEmpty()) {
        plan.recordsText = DatabaseFile::joinRecords(state.list.Records);
    } else {
        plan.compacted = CompactRecords(state.list.Records, state.list.RecOrder.items());
        plan.recordsText = DatabaseFile::joinRecords(plan.compacted->Records);
    }
    plan.creating = !QFileInfo::exists(path);
    return plan;
}

std::optional<QByteArray> BuildPayload(const DatabaseState &state, const SavePlan &plan, QString &cipherError)
{
    cipherError.clear();
    const DatabaseFile::Cipher &cipher = DatabaseFile::defaultCipher();
    const QList<RecordIndex> &order = plan.compacted ? plan.compacted->order : state.list.RecOrder.items();
    QList<int> orderIndexes;
    orderIndexes.reserve(std::min<qsizetype>(order.size(), DatabaseFile::OrderEntries));
    for (qsizetype i = 0; i < order.size() && i < DatabaseFile::OrderEntries; ++i)
        orderIndexes.append(order.at(i).value());
    QByteArray image = DatabaseFile::buildImage(DatabaseFile::buildHeaderText(state.header), plan.recordsText,
                                                state.EventCutoff, orderIndexes);
    if (qint64(image.size()) + 8 > DatabaseFile::MaxPayloadLength)
        return std::nullopt;
    if (const Crypto::EncryptResult encrypted = cipher.encrypt(image, plan.key); !encrypted) {
        cipherError = encrypted.error;
        return std::nullopt;
    }

    QList<double> kept;
    for (const clsEvent &event : state.indexes.Events) {
        if (VbDate::key(event.RunDate) >= VbDate::key(state.EventCutoff))
            kept.append(event.RunDate);
    }
    QByteArray block;
    if (!kept.isEmpty()) {
        block = DatabaseFile::buildEventsBlock(kept);
        // Without its block the file still opens; only the locked reminder check misses them.
        if (const Crypto::EncryptResult encrypted = cipher.encrypt(block, Crypto::BuiltInPassPhrase()); !encrypted) {
            cipherError = encrypted.error;
            block.clear();
        }
    }
    return DatabaseFile::framePayload(image, block);
}

namespace {

SaveOutcome writeDatabase(DatabaseState &state, const std::optional<QString> &RecordsText, const QString &Path,
                          const std::optional<QString> &Password, bool Compact, bool TouchDate)
{
    const QString path = Path.isEmpty() ? state.DatabasePath : Path;
    if (path.isEmpty())
        return {};
    // Half-loaded state must never reach the file: the save waits for the next chance.
    if (state.OpenInProgress) {
        state.list.Modified = true;
        return {};
    }
    const std::optional<SavePlan> plan = PlanSave(state, RecordsText, path, Password, Compact);
    if (!plan)
        return {};
    // A missing file is created by the write itself, so that no empty file is ever left behind.
    if (plan->creating && !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return failedSave(state, Msg::CannotCreateDatabase, displayPath(path), true);

    if (state.header.DatabaseId.isEmpty())
        state.header.DatabaseId = api::NewGUID();
    if (TouchDate)
        state.header.LastChangeDate = VbDate::Now();
    QString cipherError;
    const std::optional<QByteArray> payload = BuildPayload(state, *plan, cipherError);
    SaveOutcome outcome;
    if (!payload) {
        outcome = failedSave(state, Msg::CannotEncryptDatabase, QString(), true);
    } else if (const std::optional<SaveOutcome> failed = writePlannedFile(state, *plan, *payload)) {
        outcome = *failed;
    } else {
        outcome = applySaved(state, *plan);
    }
    outcome.cipherError = cipherError;
    return outcome;
}

} // namespace

SaveOutcome WriteDatabase(const std::optional<QString> &RecordsText, const QString &Path,
                          const std::optional<QString> &Password, bool Compact, bool TouchDate)
{
    return writeDatabase(State(), RecordsText, Path, Password, Compact, TouchDate);
}

SaveOutcome CreateDatabaseFile(const QString &path, const QString &password)
{
    DatabaseState &open = State();
    DatabaseState fresh;
    fresh.random = open.random;
    // A damaged file that the new one replaces is still copied aside first.
    fresh.DamagedFile = open.DamagedFile;
    SaveOutcome outcome = writeDatabase(fresh, QString(), path, password, false, true);
    open.DamagedFile = fresh.DamagedFile;
    return outcome;
}

} // namespace Database
