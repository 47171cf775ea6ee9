/*
 * Disabled check run from end-to-end tests. It reads a database path, a password and expected
 * record text from the environment, where literal \n sequences become CRLF. It opens the file
 * inside a ModelContextGuard with the state's sleep and volume-root hooks stubbed. It then asserts
 * that the stored master password matches and searches all record texts for the expected one.
 */
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/ModelContext.h"

#include "common/OpenDatabaseFile.h"

#include <gtest/gtest.h>

namespace {

// Run by the end-to-end tests: the database file named in the environment holds a record whose
// text contains the given lines.
TEST(RecordOnDisk, DISABLED_HoldsTheTypedRecord)
{
    const QString path = qEnvironmentVariable("KORVANLET_CHECK_DATABASE");
    const QString password = qEnvironmentVariable("KORVANLET_CHECK_PASSWORD");
    const QString expected = qEnvironmentVariable("KORVANLET_CHECK_RECORD").replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_FALSE(expected.isEmpty());
    ModelContextGuard ctx;
    DatabaseState &state = ctx->database;
    // Stubs: sleep does nothing and the volume-root list is empty.
    state.sleep = [](int) {};
    state.volumeRoots = [] { return QStringList(); };
    static_cast<void>(TestSupport::OpenDatabaseFile(path, password));
    ASSERT_EQ(state.MasterPassword, password);
    QStringList bodies;
    for (qsizetype i = 0; i < state.list.Records.size(); ++i)
        bodies << state.list.GetRecordText(RecordIndex(static_cast<int>(i)));
    EXPECT_TRUE(bodies.join(QStringLiteral("\n--\n")).contains(expected)) << bodies.join(QStringLiteral("\n--\n")).toStdString();
}

} // namespace
