#pragma once

#include "app/CopyStackService.h"
#include "tools/mdlCopyStack.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class frmCopyStack;
class QWidget;

// The desktop the copy stack works on: its window, the clipboard, the keys it sends and the
// state of the mouse and keyboard it watches.
class CopyStackDesktop {
public:
    virtual ~CopyStackDesktop() = default;
    // Keys, buttons, pointer and (while the primary button is held) the foreground's pointer shape.
    [[nodiscard]] virtual mdlCopyStack::MonitorInput sample() const = 0;
    // Rebuilds the window from the rows (the first is the next to paste) and shows it on top.
    virtual void showWindow(const QStringList &rows) = 0;
    virtual void moveWindow(QPoint corner) = 0;
    virtual void hideWindow() = 0;
    // Shows the info bar's copy-stack icon for the setting and the queue.
    virtual void refreshIcons() = 0;
    // Puts a text on the clipboard and the selection, marked as a secret for clipboard managers;
    // a hidden one (the value of a masked field) is taken off again when the database locks.
    virtual void putOnClipboard(const QString &text, bool hidden) = 0;
    // True while the clipboard is still ours and holds the text.
    [[nodiscard]] virtual bool clipboardHolds(const QString &text) const = 0;
    virtual void clearClipboard() = 0;
    // Waits, letting window events run (the clipboard is served from them); 0 runs them once.
    virtual void wait(double seconds) = 0;
    virtual void sendKey(int virtualKey, bool press) = 0;
};

// The copy stack of the program: values queued from the records view are pasted one by one into
// the fields the user clicks in other programs. tmrCopyStack watches the mouse every 10 ms while
// values are queued.
class CopyStackController final : public CopyStackService {
public:
    explicit CopyStackController(std::unique_ptr<CopyStackDesktop> desktop);
    ~CopyStackController() override;
    CopyStackController(const CopyStackController &) = delete;
    CopyStackController &operator=(const CopyStackController &) = delete;

    [[nodiscard]] bool isEmpty() const override;
    void AddCopyStackItem(int record, const QString &name, const QString &value) override;
    void ResetCopyStack() override;

    void ShowCopyStack();
    void CopyStackMouseCheck();
    // Pastes the value of an entry into the window that has the keyboard focus.
    void PasteToForeground(const clsCopyStackItem &item, bool quick, bool ctrlV);
    // One tick of the monitor; a tick that arrives while one runs (during a paste) does nothing.
    void tmrCopyStack_Timer();
    // Empties the clipboard when it still holds the last pasted value and no stack is running.
    void tmrClearClipboard_Timer();

    [[nodiscard]] const QList<clsCopyStackItem> &items() const { return m_stack; }
    [[nodiscard]] const mdlCopyStack::MonitorState &monitorState() const { return m_monitor; }
    [[nodiscard]] bool monitorRunning() const { return tmrCopyStack.isActive(); }
    [[nodiscard]] bool clipboardClearPending() const { return tmrClearClipboard.isActive(); }

    // How long after the stack ends the last pasted value may stay on the clipboard: the program
    // pasted into must have had time to fetch it.
    static constexpr int ClipboardGraceMs = 2000;

private:
    std::unique_ptr<CopyStackDesktop> m_desktop;
    QList<clsCopyStackItem> m_stack;
    mdlCopyStack::MonitorState m_monitor;
    QString m_lastPasted;
    bool m_inTick = false;
    QTimer tmrCopyStack;
    QTimer tmrClearClipboard;
};

// The real desktop: the window frmCopyStack, the system clipboard, XTest keys and the X11 key,
// button and pointer state. mainWindow: a release over it never pastes.
class SystemCopyStackDesktop final : public CopyStackDesktop {
public:
    explicit SystemCopyStackDesktop(QWidget *mainWindow);
    ~SystemCopyStackDesktop() override;
    SystemCopyStackDesktop(const SystemCopyStackDesktop &) = delete;
    SystemCopyStackDesktop &operator=(const SystemCopyStackDesktop &) = delete;

    [[nodiscard]] mdlCopyStack::MonitorInput sample() const override;
    void showWindow(const QStringList &rows) override;
    void moveWindow(QPoint corner) override;
    void hideWindow() override;
    void refreshIcons() override;
    void putOnClipboard(const QString &text, bool hidden) override;
    [[nodiscard]] bool clipboardHolds(const QString &text) const override;
    void clearClipboard() override;
    void wait(double seconds) override;
    void sendKey(int virtualKey, bool press) override;

    [[nodiscard]] frmCopyStack *window() const { return m_window.get(); }

private:
    QPointer<QWidget> m_mainWindow;
    std::unique_ptr<frmCopyStack> m_window;
};
