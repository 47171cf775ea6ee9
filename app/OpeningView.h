#pragma once

#include <QString>

// What opening a database shows: the lock panel's lines and password entry, and the records view
// while the records are read.
class OpeningView {
public:
    virtual ~OpeningView() = default;

    // Before the read: the password box, the error line of the lock panel and the records view
    // are emptied and a missing-file retry stops.
    virtual void resetOpenWindow() = 0;
    // Error line of the lock panel, repainted at once: it also carries the busy text of a long
    // open, which runs before any event is processed again.
    virtual void setLockError(const QString &text) = 0;
    // Notice strip of the lock panel.
    virtual void showLockNotice(bool show, const QString &text) = 0;
    // Password box and unlock button of the lock panel.
    virtual void setPasswordEntryEnabled(bool enabled) = 0;
    // Opens the missing file at path again a second later while the lock panel is shown.
    virtual void retryMissingFile(const QString &path) = 0;
    // The lock panel after a failure: its prompt, the focus to an enabled password box.
    virtual void showLockPrompt(const QString &prompt) = 0;
    // Whole text of the records view while the records are read, repainted at once.
    virtual void showLoadingText(const QString &text) = 0;
};
