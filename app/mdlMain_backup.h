#pragma once

#include "BuildSettings.h"
#include "app/BackupIcon.h"
#include "database/DatabaseFile.h"
#include "tools/BackupChoice.h"

#include <QPointer>
#include <QString>

class clsDownload;
class frmBackup;
struct HttpData;

// The online backup: the open database file is posted to the maker's server, which answers
// "ok", TAB, an id, TAB, a text for the user; anything else is an error text.
struct BackupState {
    BackupState();
    // An upload still out goes with the state: no answer reaches a state that is gone.
    ~BackupState();
    BackupState(const BackupState &) = delete;
    BackupState &operator=(const BackupState &) = delete;

    // An upload was sent and its answer is not handled yet (never saved).
    bool UploadPending = false;
    // The database file that the upload in flight carries.
    QString uploadedPath;
    // The upload's own client: an update check never replaces it.
    QPointer<clsDownload> client;
    // The backup dialog while it is open.
    QPointer<frmBackup> dialog;
    // The database and address for which the backup timer last opened the dialog: it does so once
    // for a problem, not every minute.
    QString timerAskedFor;
    // The server's upload address, without the query; tests point it at a loopback server.
    QString UploadUrl = QString::fromUtf8(BuildSettings::UploadUrl);
};

// An answer of the server as the backup records it.
struct UploadReply {
    bool ok = false;
    // The error text; empty after an "ok".
    QString error;
    // The id of an "ok" answer; empty when it named none (the stored id then stays).
    QString id;
    bool hasId = false;
    // The server's text for the user.
    QString text;

    friend bool operator==(const UploadReply &, const UploadReply &) = default;
};

namespace mdlMain {

// The icon for a database (hasPath false: none open), its header and the pending flag.
[[nodiscard]] BackupIcon BackupStatusFor(bool hasPath, const DatabaseFile::Header &header, bool pending);
// Shows the icon for the open database in the main window's info bar.
void RefreshBackupStatus();

// The address as the server keys backups: trimmed, lower case.
[[nodiscard]] QString NormalisedEmail(const QString &email);
// True when the address, trimmed, is some text, "@", some text, ".", some text. The dialog and
// the upload both ask this.
[[nodiscard]] bool EmailAcceptable(const QString &email);
// The longest value of the server's answer that is shown or stored, in characters.
inline constexpr qsizetype ReplyFieldMax = 256;
// The upload address with the e-mail hash (salted MD5) and the machine hash (MD5 of the signed
// machine serial), both in upper-case hexadecimal.
[[nodiscard]] QString UploadAddress(const QString &base, const QString &email, qint32 machineSerial);
// Reads the server's answer; failed: the request failed with the error text. Every value is cut
// to ReplyFieldMax.
[[nodiscard]] UploadReply ReadUploadReply(const QString &answer, bool failed, const QString &error);

// Sends the open database file, unless an upload is under way. Without the backup switched on or
// with an unusable address the backup dialog opens instead.
void UploadDatabase();
// Records the server's answer in the header of the database that was sent, saves it and tells
// the user in the status line and a balloon.
void UploadComplete(const HttpData &data, bool failed, const QString &error);
// Shows the backup dialog with the values of the unlocked database; without one, says that the
// database must be open and unlocked.
void ShowBackupDialog();
// Closes the backup dialog, as a lock does: its values belong to the database that goes.
void CloseBackupDialog();
// The backup dialog's OK: the values go to the database the dialog was opened for, only while it
// is open and unlocked; it is saved, and with the backup on an upload starts. Otherwise, or with
// an unusable address, nothing changes and the outcome names why.
[[nodiscard]] BackupApplyOutcome ApplyBackupDialog(const BackupChoice &choice);
// The maker's restore page in the browser.
void OpenRestorePage();

// The backup timer's tick (every minute): an unlocked database whose backup is due is sent.
void tmrBackup_Timer();

} // namespace mdlMain
