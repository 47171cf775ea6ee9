#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/ModelContext.h"

#include "common/OpenDatabaseFile.h"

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
    static_cast<void>(TestSupport::OpenDatabaseFile(path, password + QStringLiteral("x")));
    EXPECT_TRUE(state.MasterPassword.isEmpty());
    static_cast<void>(TestSupport::OpenDatabaseFile(path, password));
    EXPECT_EQ(state.MasterPassword, password);
}

} // namespace
