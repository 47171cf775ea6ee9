#pragma once

#include <QString>

// The values of the backup dialog and the database they belong to.
struct BackupChoice {
    QString databasePath;
    QString databaseId;
    bool enabled = false;
    QString email;
};

// What became of the dialog's values: applied, or refused with the message that says why.
struct BackupApplyOutcome {
    bool applied = false;
    QString message;
};
