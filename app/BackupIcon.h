#pragma once

#include <QString>

// The backup icons of the main window's info bar: at most one shows.
enum class BackupIconKind {
    None,
    // The database wants a backup: backups are off or the last one failed.
    Due,
    // The last backup went through.
    Done,
    // A backup is on its way to the server.
    Sending,
};

// The icon that shows and its tooltip.
struct BackupIcon {
    BackupIconKind shown = BackupIconKind::None;
    QString tip;

    friend bool operator==(const BackupIcon &, const BackupIcon &) = default;
};
