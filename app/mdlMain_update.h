#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <optional>

class clsDownload;

// The update check's request while its answer is out. A request still out goes with the state:
// no answer reaches a state that is gone.
struct UpdateCheckState {
    UpdateCheckState() = default;
    ~UpdateCheckState();
    UpdateCheckState(const UpdateCheckState &) = delete;
    UpdateCheckState &operator=(const UpdateCheckState &) = delete;

    QPointer<clsDownload> client;
};

namespace mdlMain {

// A newer version's notice for the tray's balloon, and the download link a click on it opens.
struct UpdateNotice {
    QString text;
    QString link;
};

// Whether start-up checks for a newer version: the yes/no setting "CheckUpdates".
[[nodiscard]] bool UpdateCheckOn();

// Reads the maker's version file as the check received it into the last version; the notice
// to show when it names a newer version than this one, nothing otherwise (a failed check too).
[[nodiscard]] std::optional<UpdateNotice> ReadVersionAnswer(const QByteArray &body);

// The update check of a start: unless it is off, fetches the version file with the proxy of
// the settings and announces a newer version in the tray's balloon. The check in progress is
// Startup().updateCheck.client until its answer has been read.
void CheckUpdates();

} // namespace mdlMain
