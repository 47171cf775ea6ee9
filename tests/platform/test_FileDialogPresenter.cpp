#include "platform/FileDialogPresenter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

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

} // namespace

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

    QTimer::singleShot(0, [&file] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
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
