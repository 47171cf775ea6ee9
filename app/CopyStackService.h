#pragma once

#include <QString>

// The copy stack as copying, the records view's clicks and the info bar's icon use it.
class CopyStackService {
public:
    virtual ~CopyStackService() = default;
    [[nodiscard]] virtual bool isEmpty() const = 0;
    virtual void AddCopyStackItem(int record, const QString &name, const QString &value) = 0;
    // Ends the stack: the queue is emptied and its window hidden.
    virtual void ResetCopyStack() = 0;
};

namespace mdlMain {

// Installs the copy stack (nullptr: none) and returns the one installed before. The window-side
// guard (app/WindowSide.h) is the one caller; the program installs one with its main window.
CopyStackService *SetCopyStack(CopyStackService *stack);
// nullptr while none is installed: nothing is queued then.
[[nodiscard]] CopyStackService *CopyStack();

} // namespace mdlMain
