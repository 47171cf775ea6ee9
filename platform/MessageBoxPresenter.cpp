#include "platform/MessageBoxPresenter.h"

#include "platform/DialogOwner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSet>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <optional>

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

QList<ButtonAnswer> buttonsOf(int style)
{
    using QMB = QMessageBox;
    switch (style & 0xF) {
    case MessageBoxStyle::OkCancel:
        return {{QMB::Ok, MessageBoxAnswer::Ok}, {QMB::Cancel, MessageBoxAnswer::Cancel}};
    case MessageBoxStyle::AbortRetryIgnore:
        return {{QMB::Abort, MessageBoxAnswer::Abort},
                {QMB::Retry, MessageBoxAnswer::Retry},
                {QMB::Ignore, MessageBoxAnswer::Ignore}};
    case MessageBoxStyle::YesNoCancel:
        return {{QMB::Yes, MessageBoxAnswer::Yes},
                {QMB::No, MessageBoxAnswer::No},
                {QMB::Cancel, MessageBoxAnswer::Cancel}};
    case MessageBoxStyle::YesNo:
        return {{QMB::Yes, MessageBoxAnswer::Yes}, {QMB::No, MessageBoxAnswer::No}};
    case MessageBoxStyle::RetryCancel:
        return {{QMB::Retry, MessageBoxAnswer::Retry}, {QMB::Cancel, MessageBoxAnswer::Cancel}};
    default:
        return {{QMB::Ok, MessageBoxAnswer::Ok}};
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0xF0) {
    case MessageBoxStyle::Critical: return QMessageBox::Critical;
    case MessageBoxStyle::Question: return QMessageBox::Question;
    case MessageBoxStyle::Exclamation: return QMessageBox::Warning;
    case MessageBoxStyle::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A box is at least as wide as its title needs on the frame, so that the window manager does not
// cut the title: a row of that width under the box's own rows.
void makeRoomForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid == nullptr)
        return;
    const int width = TitleBarWidth(box.windowTitle());
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// How long a box that takes no typed-ahead key drops every key after it showed: keys typed for
// the window before it appeared are still arriving then.
constexpr qint64 TypedAheadMs = 1000;

// Drops, while the box is open, the keys that were not meant for it: every key until the box has
// been shown for a moment, and the repeats and the release of a key pressed before that.
class TypedAheadKeys final : public QObject {
public:
    explicit TypedAheadKeys(QMessageBox &box) : m_box(box) { qApp->installEventFilter(this); }
    ~TypedAheadKeys() override { qApp->removeEventFilter(this); }
    TypedAheadKeys(const TypedAheadKeys &) = delete;
    TypedAheadKeys &operator=(const TypedAheadKeys &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == &m_box && !m_shown.isValid())
                m_shown.start();
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!m_shown.isValid() || m_shown.elapsed() < TypedAheadMs)
            return true;
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
            m_pressed.insert(key->key());
            return false;
        }
        return !m_pressed.contains(key->key());
    }

private:
    QMessageBox &m_box;
    QElapsedTimer m_shown;
    QSet<int> m_pressed;
};

} // namespace

QString QtMessageBoxPresenter::displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

int QtMessageBoxPresenter::show(const QString &text, const QString &caption, int style, QWidget *owner)
{
    QMessageBox box(iconOf(style), caption, displayText(text), QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    MakeDialogOf(box, owner);
    if (style & MessageBoxStyle::SystemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const QList<ButtonAnswer> buttons = buttonsOf(style);
    for (const ButtonAnswer &b : buttons)
        box.addButton(b.button);
    const qsizetype defaultIndex = (style & MessageBoxStyle::DefaultButton3) ? 2
                                   : (style & MessageBoxStyle::DefaultButton2) ? 1
                                                                                : 0;
    box.setDefaultButton(buttons.value(defaultIndex, buttons.first()).button);
    // Closing the box counts as its Cancel (or its only) button, as the keyboard's Esc does.
    for (const ButtonAnswer &b : buttons) {
        if (b.answer == MessageBoxAnswer::Cancel || buttons.size() == 1)
            box.setEscapeButton(b.button);
    }
    makeRoomForTitle(box);
    std::optional<TypedAheadKeys> typedAhead;
    if (style & MessageBoxStyle::NoTypedAheadKeys)
        typedAhead.emplace(box);
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonAnswer &b : buttons) {
        if (b.button == clicked)
            return b.answer;
    }
    return MessageBoxAnswer::Cancel;
}

int FakeMessageBoxPresenter::show(const QString &text, const QString &caption, int style, QWidget *owner)
{
    shown.append({text, caption, style, owner});
    if (whileShown)
        whileShown();
    return answers.isEmpty() ? fallbackAnswer : answers.takeFirst();
}
