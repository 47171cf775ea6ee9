#include "platform/FileDialogPresenter.h"

#include "platform/ShellLauncher.h"

#include "common/ModalAnswer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
