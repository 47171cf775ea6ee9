/*
 * Checks the autostart desktop entry. The tests cover the text built from a name, a program path
 * and its arguments, the escaping of characters in Exec, and the writing and removing of the entry
 * file under XDG_CONFIG_HOME/autostart. SetEnabled returns an empty string on success and an error
 * message otherwise.
 */
#include "platform/Autostart.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Autostart, TheEntryRunsTheProgramWithItsArgumentsQuoted)
{
    const QString text = Autostart::EntryText(QStringLiteral("Korvanlet"), QStringLiteral("/opt/my apps/Korvanlet"),
                                              {QStringLiteral("/h")});
    // The program path, which contains a space, is quoted as a whole, and each argument is quoted
    // on its own.
    EXPECT_EQ(text, QStringLiteral("[Desktop Entry]\nType=Application\nName=Korvanlet\n"
                                   "Exec=\"/opt/my apps/Korvanlet\" \"/h\"\nTerminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n"));
}

TEST(Autostart, CharactersTheLauncherWouldReadAreEscaped)
{
    const QString text = Autostart::EntryText(QStringLiteral("K"), QStringLiteral("/a\"b`c$d\\e%f\ng"), {});
    // ", `, $ and \ get a backslash, % is doubled, every backslash doubled once more for the
    // string value, and a line break cannot start a key of its own.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e%%f g\"\n"))) << text.toStdString();
}

TEST(Autostart, WritesAndRemovesTheEntryInTheUsersConfigFolder)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // For this scope only, XDG_CONFIG_HOME points at the temporary folder, and the entry path is
    // built from it.
    const TestSupport::ScopedEnvironment scope("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString path = config.path() + QStringLiteral("/autostart/Korvanlet.desktop");
    EXPECT_EQ(Autostart::EntryPath(QStringLiteral("Korvanlet")), path);

    ASSERT_EQ(Autostart::SetEnabled(true, QStringLiteral("Korvanlet"), QStringLiteral("/usr/bin/Korvanlet"),
                                      {QStringLiteral("/h")}),
              QString());
    EXPECT_EQ(QString::fromUtf8(TestSupport::readAll(path)),
              Autostart::EntryText(QStringLiteral("Korvanlet"), QStringLiteral("/usr/bin/Korvanlet"),
                                   {QStringLiteral("/h")}));
    // Removing an entry succeeds, and removing it again when no file exists is not an error
    // either.
    EXPECT_EQ(Autostart::SetEnabled(false, QStringLiteral("Korvanlet"), QString(), {}), QString());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Autostart::SetEnabled(false, QStringLiteral("Korvanlet"), QString(), {}), QString());
}

TEST(Autostart, AFailedWriteNamesTheEntryAndTheReason)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // A file where the folder of entries should be: nothing can be written below it.
    ASSERT_TRUE(TestSupport::writeAll(config.path() + QStringLiteral("/autostart"), "not a folder"));
    const TestSupport::ScopedEnvironment scope("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString failure =
        Autostart::SetEnabled(true, QStringLiteral("Korvanlet"), QStringLiteral("/usr/bin/Korvanlet"), {});
    // The error message starts with the entry's full path and ": ", with the reason after it.
    EXPECT_TRUE(failure.startsWith(config.path() + QStringLiteral("/autostart/Korvanlet.desktop: ")))
        << failure.toStdString();
}

} // namespace
