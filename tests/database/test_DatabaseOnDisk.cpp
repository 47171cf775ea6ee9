#include "database/Database.h"
#include "database/DatabaseHooks.h"
#include "database/DatabaseState.h"
#include "database/ModelContext.h"

#include <gtest/gtest.h>

namespace {

// Run by the end-to-end test with a database the real program created: the file opens with the
// password typed there and not with another one.
TEST(DatabaseOnDisk, DISABLED_OpensWithTheGivenPassword)
{
    const QString path = qEnvironmentVariable("KORVANLET_CHECK_DATABASE");
    const QString password = qEnvironmentVariable("KORVANLET_CHECK_PASSWORD");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_FALSE(password.isEmpty());
    ModelContextGuard ctx;
    DatabaseState &state = ctx->database;
    state.sleep = [](int) {};
    state.volumeRoots = [] { return QStringList(); };
    DatabaseHooks inert;
    Database::setHooks(&inert);
    Database::OpenDatabase(path, password + QStringLiteral("x"), true);
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    Database::OpenDatabase(path, password, true);
    EXPECT_EQ(state.MasterPassword, password);
    Database::setHooks(nullptr);
}

} // namespace
