#pragma once

#include <QString>

// The copy stack as copying, the records view's clicks and the info bar's icon use it. The
// program installs the real stack; without one the stack is empty and takes nothing.
class CopyStackService {
public:
    virtual ~CopyStackService() = default;
    [[nodiscard]] virtual bool isEmpty() const { return true; }
    virtual void AddCopyStackItem(int /*record*/, const QString & /*name*/, const QString & /*value*/) {}
    virtual void ResetCopyStack() {}
};

namespace mdlMain {

// The installed copy stack; nullptr goes back to the empty one.
void SetCopyStack(CopyStackService *stack);
[[nodiscard]] CopyStackService &CopyStack();

} // namespace mdlMain
