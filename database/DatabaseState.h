#pragma once

#include "database/DatabaseFile.h"
#include "database/RecordIndexes.h"
#include "database/RecordList.h"
#include "foundation/clsUndo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The state of the open (or last opened) database, one object for the whole program.
//
// A database is unlocked exactly when MasterPassword is not empty and known when DatabasePath is
// not empty. Records, RecOrder and Modified live in `list`; the reminders (`Events`) and the
// other indexes in `indexes`.
class DatabaseState {
public:
    DatabaseState();

    QString DatabasePath;
    QString MasterPassword;
    RecordList list;
    RecordIndexes indexes;
    // Reminders up to this date have been acknowledged.
    double EventCutoff = 0;
    // The header values of the file.
    DatabaseFile::Header header;

    // Quick unlock: the 4-digit PIN (0 = none), the password it stands for and the database it
    // belongs to.
    int QuickPin = 0;
    QString QuickPinPassword;
    QString QuickPinPath;

    // The path of the open database when its file read back damaged: before the first save over
    // it, the file as it was is copied beside it. Empty otherwise.
    QString DamagedFile;

    // Copies that writes in place of the open database kept when they were cut (a full disk, a
    // file-size limit): a later complete write of the same records makes them plain recovery files.
    QStringList UnfinishedWriteCopies;

    // Reminders fell due while the database was locked (the last check).
    bool EventsDue = false;

    // Record editing. CurrentRecord is the record number (index + 1) being edited or at the
    // caret, 0 for a new record; SavedCurrentRecord the one before a new record was started;
    // AutoSavedRecord the one committed while the editor stayed open (0: none in this edit).
    int CurrentRecord = 0;
    int SavedCurrentRecord = 0;
    int AutoSavedRecord = 0;
    // The editor's text changed since the last commit.
    bool EditDirty = false;
    // The editor's states for undo, new for every edit.
    clsUndo EditUndo;
    // One state per deletion of records, for the records view's undo. Its record indexes are
    // valid only for this database until the next compaction.
    clsUndo RecordUndo;
    // The entries of the tag strip: offsets in its text and the tag.
    struct TagPosition {
        int start = 0;
        int end = 0;
        QString entry;
    };
    QList<TagPosition> TagPositions;

    // Paths of recently opened databases, newest first.
    QStringList RecentFiles;

    // The instant of the last open, on the clock of VbDate; none before the first.
    std::optional<QDateTime> LastOpenTime;

    // True while OpenDatabase runs: nothing may save or start another open in that time.
    bool OpenInProgress = false;

    // Decoy trailers are drawn from this; tests fix it.
    std::function<double()> random;
    // The wait between two opens less than a second apart; window events keep running meanwhile
    // (user input waits for its end). Tests make it free.
    std::function<void(int milliseconds)> sleep;
    // Where a database of a removable volume that is gone is looked for; tests give their own.
    std::function<QStringList()> volumeRoots;

    // Clears the per-database values before another database is read or created: records,
    // order, Modified, the master password, the header values, the indexes, the reminder
    // cut-off, the record being edited and the deletions to undo. The path, the quick PIN and
    // the recent list stay.
    void ResetDatabaseState();
};

namespace Database {

// The program's database state, which the application context installs, as the layers above the
// model read it. The model and application control change it through Database::State()
// (database/internal/DatabaseStateAccess.h).
[[nodiscard]] const DatabaseState &StateView();

// The indexes of the open database with their tag, parameter and site lists in place: lists an
// open is still building are waited for. Readers of those lists take them here.
[[nodiscard]] const RecordIndexes &IndexLists();

} // namespace Database
