#pragma once

#include "app/MouseCursor.h"

#include <QColor>
#include <QString>

// The records panel around the records view: the file-start page and the reminder notice over
// it, the search box, and the pointer and link clicks of the view.
class RecordsPanelView {
public:
    virtual ~RecordsPanelView() = default;

    // The file-start page over the records view; with show the focus goes to the search box.
    virtual void setFileStartVisible(bool show) = 0;
    // The reminder notice in the caption bar of the records panel: the caption bar with the text
    // in place of the search row, or the search row back.
    virtual void setLockInfo(bool show, const QString &text, const QColor &colour) = 0;
    // The search box's text and its search timer.
    virtual void clearSearchBox() = 0;
    // The search box's drop-down list: the saved searches, tags and sites of the open database.
    virtual void FillSearchList() = 0;
    // Pointer over the records view.
    virtual void setMouseCursor(MouseCursor kind) = 0;
    // Link clicks in the records view are ignored while this one-shot timer runs.
    virtual void startPreventClickTimer(int milliseconds) = 0;
};
