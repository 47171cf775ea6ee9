#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace TestSupport {

// Answers the modal dialogs that open while it lives, from inside their own event loops (where a
// test must act on a dialog that exec() runs). Every 10 ms each dialog found (by default the
// active modal widget) is handed to answer, with the number of earlier tries on that dialog, and
// again on every tick while it stays open: an answer that did not take (given before the dialog
// was ready, or swallowed by where the focus was) is tried once more. A dialog still open after
// limitMs fails the test and is closed by force, so that no test hangs on a dialog.
class ModalAnswer {
public:
    using Answer = std::function<void(QWidget &dialog, int tries)>;
    using Finder = std::function<QList<QWidget *>()>;

    explicit ModalAnswer(Answer answer, int limitMs = 5000, Finder finder = activeModal)
        : m_answer(std::move(answer)), m_finder(std::move(finder)), m_limitMs(limitMs)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(10);
    }
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    // The dialogs given up on and closed by force.
    [[nodiscard]] int forced() const { return m_forced; }

    static QList<QWidget *> activeModal()
    {
        QWidget *modal = QApplication::activeModalWidget();
        return modal != nullptr ? QList<QWidget *>{modal} : QList<QWidget *>{};
    }

private:
    struct Open {
        QPointer<QWidget> dialog;
        QElapsedTimer since;
        int tries = 0;
    };

    void tick()
    {
        const QList<QWidget *> found = m_finder();
        // A dialog no longer found has closed: shown again, it starts afresh.
        m_open.removeIf([&found](const Open &open) { return open.dialog.isNull() || !found.contains(open.dialog); });
        for (QWidget *dialog : found) {
            auto it = std::find_if(m_open.begin(), m_open.end(),
                                   [dialog](const Open &open) { return open.dialog == dialog; });
            if (it == m_open.end()) {
                m_open.append({dialog, {}, 0});
                it = std::prev(m_open.end());
                it->since.start();
            }
            if (it->since.elapsed() > m_limitMs) {
                giveUp(*dialog);
                continue;
            }
            const QPointer<QWidget> guard(dialog);
            const int tries = it->tries++;
            m_answer(*dialog, tries);
            if (guard.isNull())
                m_open.removeIf([](const Open &open) { return open.dialog.isNull(); });
        }
    }

    void giveUp(QWidget &dialog)
    {
        ++m_forced;
        ADD_FAILURE() << "A modal " << dialog.metaObject()->className() << " \"" << dialog.windowTitle().toStdString()
                      << "\" was still open " << m_limitMs
                      << " ms after it opened, answered all the while; closed by force";
        m_open.removeIf([&dialog](const Open &open) { return open.dialog == &dialog; });
        // QDialog's own done ends exec() whatever a subclass does with done() or with a close.
        if (auto *modal = qobject_cast<QDialog *>(&dialog))
            modal->QDialog::done(QDialog::Rejected);
        else
            dialog.hide();
    }

    Answer m_answer;
    Finder m_finder;
    int m_limitMs;
    QTimer m_timer;
    QList<Open> m_open;
    int m_forced = 0;
};

// Chooses file (a path, or a name in the dialog's folder) in an open file dialog the way the user
// does, typing it into the file name box and accepting. (QFileDialog::selectFile leaves that box
// alone while it has the focus, which depends on when the dialog got it.) False when the dialog
// has no such box.
inline bool chooseInFileDialog(QFileDialog &dialog, const QString &file)
{
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name == nullptr)
        return false;
    name->setText(file);
    QMetaObject::invokeMethod(&dialog, "accept");
    return true;
}

} // namespace TestSupport
