#include "foundation/api_paths.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ApiPaths, ProgramFolderFollowsTheOverride)
{
    const QByteArray saved = qgetenv("KORVANLET_PROGRAM_DIR");
    qputenv("KORVANLET_PROGRAM_DIR", "/opt/korvanlet-test");
    EXPECT_EQ(api::ProgramFolder(), QStringLiteral("/opt/korvanlet-test"));
    qunsetenv("KORVANLET_PROGRAM_DIR");
    EXPECT_EQ(api::ProgramFolder(), QCoreApplication::applicationDirPath());
    if (!saved.isEmpty())
        qputenv("KORVANLET_PROGRAM_DIR", saved);
}

TEST(ApiPaths, PathExistsForFilesAndFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("notes.db"));
    ASSERT_TRUE(TestSupport::writeAll(file, "x"));
    EXPECT_FALSE(api::PathExists(QString()));
    EXPECT_TRUE(api::PathExists(file));
    EXPECT_TRUE(api::PathExists(dir.path()));
    EXPECT_TRUE(api::PathExists(dir.path() + u'/'));
    EXPECT_FALSE(api::PathExists(dir.filePath(QStringLiteral("missing.db"))));
    EXPECT_FALSE(api::PathExists(dir.filePath(QStringLiteral("*.db"))));
}

} // namespace
