#include "platform/ShellLauncher.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

// The program chooser lists the programs of the system's program folder.
TEST(ShellLauncher, ChooserListsPrograms)
{
    int rows = -1;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        rows = list != nullptr ? list->model()->rowCount(list->rootIndex()) : -1;
        if (rows > 0 || clock.elapsed() > 5000)
            QMetaObject::invokeMethod(dialog, "reject");
    });
    poll.start(50);
    QtShellLauncher launcher;
    EXPECT_TRUE(launcher.chooseProgram(QStringLiteral("/tmp/notes.txt"), QStringLiteral("Choose")).isEmpty());
    EXPECT_GT(rows, 0);
}
