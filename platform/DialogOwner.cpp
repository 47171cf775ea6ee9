#include "platform/DialogOwner.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Beside its title the window manager draws an icon and three buttons on the frame.
constexpr int TitleBarRoom = 120;

// Raises the minimum width of the window it watches to its title's width whenever the title,
// the contents or their layout change, and before it shows.
class TitleWidthKeeper final : public QObject {
public:
    explicit TitleWidthKeeper(QWidget &window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("korvanletTitleWidthKeeper"));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowTitleChange:
        case QEvent::LayoutRequest:
        case QEvent::Polish:
            if (watched == &m_window)
                fit();
            break;
        default: break;
        }
        return false;
    }

private:
    void fit()
    {
        if (m_window.windowFlags().testFlag(Qt::FramelessWindowHint) || m_window.windowTitle().isEmpty())
            return;
        // A minimum width set here takes the width out of the layout's hands: it gets the
        // layout's own minimum too.
        const int contents = m_window.layout() != nullptr ? m_window.layout()->totalMinimumSize().width()
                                                          : m_window.minimumSizeHint().width();
        const int wanted = std::max(TitleBarWidth(m_window.windowTitle()), contents);
        // A minimum the window got elsewhere (a message box fixes its own size) is only raised.
        const int current = m_window.minimumWidth();
        if (current < wanted || (current == m_set && current != wanted)) {
            m_window.setMinimumWidth(wanted);
            m_set = wanted;
        }
    }

    QWidget &m_window;
    // The minimum width set here last.
    int m_set = -1;
};

} // namespace

int TitleBarWidth(const QString &title)
{
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(title) + TitleBarRoom;
}

void KeepTitleWhole(QWidget &window)
{
    if (window.findChild<TitleWidthKeeper *>(QStringLiteral("korvanletTitleWidthKeeper"), Qt::FindDirectChildrenOnly) ==
        nullptr)
        new TitleWidthKeeper(window);
}

void MakeDialogOf(QWidget &dialog, QWidget *owner, DialogModality modality)
{
    KeepTitleWhole(dialog);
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
