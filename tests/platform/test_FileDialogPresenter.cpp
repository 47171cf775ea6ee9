#include "platform/FileDialogPresenter.h"

#include "platform/ShellLauncher.h"

#include "common/ModalAnswer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Points the toolkit's user settings at a folder of the test for its lifetime, as the program
// points them at its private folder.
class PrivateUserSettings {
public:
    explicit PrivateUserSettings(const QString &folder)
        : m_saved(QFileInfo(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName()).absolutePath())
    {
        KeepFileDialogHistoryIn(folder);
    }
    ~PrivateUserSettings() { KeepFileDialogHistoryIn(m_saved); }
    PrivateUserSettings(const PrivateUserSettings &) = delete;
    PrivateUserSettings &operator=(const PrivateUserSettings &) = delete;

private:
    QString m_saved;
};

// The folder the next dialog of the presenter opens in; the dialog is cancelled.
QString StartFolder(QtFileDialogPresenter &presenter, const FileDialogRequest &request)
{
    QString folder;
    const TestSupport::ModalAnswer answerer([&folder](QWidget &modal, int) {
        auto *dialog = qobject_cast<QFileDialog *>(&modal);
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        QMetaObject::invokeMethod(dialog, "reject");
    });
    EXPECT_TRUE(presenter.choose(request).isEmpty());
    return folder;
}

} // namespace

// A dialog asked for without a folder opens in the working folder, then in the folder of the
// last file chosen in one, whatever folder another dialog (the program chooser) showed since.
TEST(FileDialogPresenter, DialogWithoutAFolderOpensWhereTheLastFileWasChosen)
{
    QTemporaryDir config;
    QTemporaryDir notes;
    ASSERT_TRUE(config.isValid() && notes.isValid());
    const QString file = notes.filePath(QStringLiteral("family.db"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const PrivateUserSettings scope(config.path());
    QtFileDialogPresenter presenter;
    QtShellLauncher launcher;
    const auto showChooser = [&launcher] {
        const TestSupport::ModalAnswer answerer([](QWidget &modal, int) {
            ASSERT_NE(qobject_cast<QFileDialog *>(&modal), nullptr);
            QMetaObject::invokeMethod(&modal, "reject");
        });
        EXPECT_TRUE(launcher.chooseProgram(QStringLiteral("https://example.org/login"), QStringLiteral("Choose"), nullptr)
                        .isEmpty());
    };
    const FileDialogRequest open;

    showChooser();
    EXPECT_EQ(StartFolder(presenter, open), QDir::currentPath());

    FileDialogRequest save;
    save.folder = notes.path();
    save.save = true;
    {
        const TestSupport::ModalAnswer chooser([&file](QWidget &modal, int) {
            auto *dialog = qobject_cast<QFileDialog *>(&modal);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(TestSupport::chooseInFileDialog(*dialog, file));
        });
        ASSERT_EQ(presenter.choose(save), QStringList{file});
    }
    showChooser();
    EXPECT_EQ(StartFolder(presenter, open), QFileInfo(notes.path()).absoluteFilePath());

    FileDialogRequest elsewhere;
    elsewhere.folder = config.path();
    EXPECT_EQ(StartFolder(presenter, elsewhere), QFileInfo(config.path()).absoluteFilePath());
    EXPECT_EQ(StartFolder(presenter, open), QFileInfo(notes.path()).absoluteFilePath());
}

// A file chosen in the dialog leaves no folder of ours in the toolkit's shared settings file,
// and that file is the owner's alone.
TEST(FileDialogPresenter, ChosenFolderStaysOutOfTheSharedSettings)
{
    QTemporaryDir config;
    QTemporaryDir notes;
    ASSERT_TRUE(config.isValid() && notes.isValid());
    const QString file = notes.filePath(QStringLiteral("secret-notes.dat"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const PrivateUserSettings scope(config.path());

    const TestSupport::ModalAnswer chooser([&file](QWidget &modal, int) {
        auto *dialog = qobject_cast<QFileDialog *>(&modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(TestSupport::chooseInFileDialog(*dialog, file));
    });
    FileDialogRequest request;
    request.folder = notes.path();
    QtFileDialogPresenter presenter;
    const QStringList chosen = presenter.choose(request);
    ASSERT_EQ(chosen, QStringList{file});

    const QString shared = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    ASSERT_TRUE(shared.startsWith(config.path() + QLatin1Char('/')));
    EXPECT_TRUE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("QtProject"))
                    .fileName()
                    .startsWith(config.path() + QLatin1Char('/')));
    QFile stored(shared);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains(notes.path().toUtf8()));
    EXPECT_EQ(stored.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

// Every file dialog of the program, the open and save dialog and the program chooser alike, is
// made one way: its detail view fits the size, type and date columns to their whole texts as
// rows come in, and gives the names the rest of the width. (Qt's dialogs hand their columns on
// to the next one through the toolkit's settings: the chooser comes first here.)
TEST(FileDialogPresenter, EveryFileDialogFitsItsDetailColumns)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const PrivateUserSettings scope(config.path());
    QtFileDialogPresenter presenter;
    QtShellLauncher launcher;
    struct Road {
        const char *name;
        std::function<void()> open;
    };
    const Road roads[] = {
        {"program chooser",
         [&launcher] {
             static_cast<void>(launcher.chooseProgram(QStringLiteral("/tmp/notes.txt"), QStringLiteral("Open with"), nullptr));
         }},
        {"open",
         [&presenter] {
             FileDialogRequest request;
             request.folder = QStringLiteral("/usr/bin");
             static_cast<void>(presenter.choose(request));
         }},
    };
    const QList<QHeaderView::ResizeMode> fitted = {QHeaderView::Stretch, QHeaderView::ResizeToContents,
                                                   QHeaderView::ResizeToContents, QHeaderView::ResizeToContents};
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        QList<QHeaderView::ResizeMode> modes;
        QTimer::singleShot(0, [&modes] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                for (int column = 0; column < details->header()->count(); ++column)
                    modes.append(details->header()->sectionResizeMode(column));
            }
            QMetaObject::invokeMethod(dialog, "reject");
        });
        road.open();
        EXPECT_EQ(modes, fitted);
    }
}
