#pragma once

#include "app/BackupIcon.h"

#include <QString>

// The info bar at the main window's foot: the status line and the backup icons.
class InfoBarView {
public:
    virtual ~InfoBarView() = default;

    // Status line and its hide timer (one-shot; its tick empties the line).
    virtual void setInfoText(const QString &text) = 0;
    virtual void startInfoTimer(int milliseconds) = 0;
    virtual void stopInfoTimer() = 0;
    // The backup icon of that kind with its tip, the others hidden.
    virtual void setBackupIcon(BackupIconKind shown, const QString &tip) = 0;
};
