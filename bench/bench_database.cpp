/*
 * Times saving and opening a database of 10,000 generated records through the Database calls.
 * BenchDatabase fills a private context's database state (path in a temporary folder, password,
 * records, record order), which those calls read and write. The save benchmark writes the file on
 * every iteration; the open benchmark writes it once, then reads it and loads its records each
 * time. Both report the file's size as the `bytes` counter.
 */
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/ModelContext.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>

namespace {

// The open benchmark counts an iteration as failed unless exactly this many records are loaded
// back.
constexpr int RecordCount = 10000;
const QString Password = QStringLiteral("bench password 42");

// 10,000 records of about 250 characters each: a file of about 5 MB.
QStringList makeRecords()
{
    QStringList records;
    records.reserve(RecordCount);
    // One stamp is shared by every record, so only the bodies differ.
    const QString stamp = VbDate::DateToStamp(VbDate::fromDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    for (int i = 0; i < RecordCount; ++i) {
        // Every `%1` takes the first argument: for i = 3 the body reads site3, user3, s3cret-23757
        // (3 × 7919) and Tag3.
        QString body = QStringLiteral("https://www.site%1.example/login\r\nLogin: user%1\r\nPassword*: s3cret-%2\r\n"
                                      "Tags: Tag%3, Common\r\n\r\nA few lines of running text that make the record "
                                      "about as long as a real note with its parameters, tags and remarks. "
                                      "Record %1 of the benchmark database.")
                           .arg(i)
                           .arg(i * 7919)
                           .arg(i % 200);
        // A tab separates the body from its stamp.
        records.append(body + QChar(u'\t') + stamp);
    }
    return records;
}

// A private state, settings store and folder holding the saved benchmark database.
class BenchDatabase {
public:
    BenchDatabase()
    {
        // A no-op, so any pause the database code asks for returns at once.
        state.sleep = [](int) {};
        state.DatabasePath = folder.filePath(QStringLiteral("bench.dat"));
        state.MasterPassword = Password;
        state.list.Records = makeRecords();
        // The order lists records 0, 3, …, 297, all within the 10,000 records.
        for (int i = 0; i < 100; ++i)
            state.list.RecOrder.add(RecordIndex(i * 3));
    }
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;

    QTemporaryDir folder;
    ModelContextGuard ctx;
    // `ctx` must be declared above these references, which bind to its members.
    DatabaseState &state = ctx->database;
    SettingsStore &settings = ctx->settings;
};

void BM_SaveDatabase(benchmark::State &run)
{
    BenchDatabase db;
    for (auto _ : run) {
        const QString written = Database::WriteDatabase(std::nullopt, QString(), std::nullopt, false, true).path;
        if (written.isEmpty())
            run.SkipWithError("save failed");
    }
    run.counters["bytes"] = double(QFileInfo(db.state.DatabasePath).size());
}
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond);

void BM_OpenDatabase(benchmark::State &run)
{
    BenchDatabase db;
    const QString path = db.state.DatabasePath;
    // Writes the file once, so that every iteration has something to open.
    if (Database::WriteDatabase().path.isEmpty()) {
        run.SkipWithError("save failed");
        return;
    }
    for (auto _ : run) {
        const Database::OpenOutcome opened = Database::ReadDatabase(path, Password, false, {});
        if (opened.result == Database::OpenResult::Opened)
            static_cast<void>(Database::LoadRecords(opened));
        // A failed read or load leaves another count of records, which this catches.
        if (db.state.list.Records.size() != RecordCount)
            run.SkipWithError("open failed");
    }
    run.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The settings store's deferred write needs an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
