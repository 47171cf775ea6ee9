#include "platform/DialogOwner.h"

#include <QWidget>
#include <QWindow>

void MakeDialogOf(QWidget &dialog, QWidget *owner, DialogModality modality)
{
    if (owner == nullptr)
        return;
    QWidget *window = owner->window();
    if (dialog.parentWidget() != window)
        dialog.setParent(window, dialog.windowFlags() | Qt::Dialog);
    if (modality == DialogModality::Modal && dialog.windowModality() == Qt::NonModal)
        dialog.setWindowModality(Qt::WindowModal);
    // A shown window keeps its place above the others on its native window.
    const QWindow *handle = window->windowHandle();
    const Qt::WindowFlags flags = handle != nullptr ? handle->flags() : window->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}
