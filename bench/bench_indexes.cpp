#include "BenchRecords.h"
#include "database/RecordIndexes.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int RecordCount = 10000;

// What opening a database does: every live record indexed (tags, parameters, reminders, site),
// then the tag and site lists sorted.
void BM_BuildAllIndexes(benchmark::State &state)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const RecordList records = BenchRecords::makeRecords(RecordCount, true);
    for (auto _ : state) {
        RecordIndexes indexes;
        indexes.reserve(records.Records.size());
        for (int i = 0; i < records.Records.size(); ++i) {
            const RecordIndex index(i);
            if (!records.IsRecordDeleted(index))
                indexes.IndexRecord(records, index, RecordIndexes::AllParts);
        }
        indexes.SortTagLists();
        RecordIndexes::SortCollection(indexes.SiteNames);
        benchmark::DoNotOptimize(indexes.ParamValueCount());
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
    QLocale::setDefault(saved);
}
BENCHMARK(BM_BuildAllIndexes)->Unit(benchmark::kMillisecond);

// One index at a time, to see where the time goes.
void BM_OneIndex(benchmark::State &state, RecordIndexes::Part part)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const RecordList records = BenchRecords::makeRecords(RecordCount, true);
    for (auto _ : state) {
        RecordIndexes indexes;
        for (int i = 0; i < records.Records.size(); ++i)
            indexes.IndexRecord(records, RecordIndex(i), part);
        benchmark::DoNotOptimize(indexes.ParamValueCount());
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
    QLocale::setDefault(saved);
}
BENCHMARK_CAPTURE(BM_OneIndex, Tags, RecordIndexes::Tags)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneIndex, Params, RecordIndexes::Params)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneIndex, Event, RecordIndexes::Event)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneIndex, Site, RecordIndexes::Site)->Unit(benchmark::kMillisecond);

// Bytes the allocator has handed out and not taken back, large blocks mapped apart included.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The lists an open builds after the first paint (tags, parameters, sites), from the record
// strings to the lists in place, at the open's sizes; `heap_per_record` is what the built lists
// keep, in bytes a record, the record strings not counted.
void BM_ListsAfterOpen(benchmark::State &state)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int count = int(state.range(0));
    const RecordList records = BenchRecords::makeRecords(count, true);
    const QStringList defaultParams = {QStringLiteral("Login"), QStringLiteral("Password*")};
    const QStringList defaultTags = {QStringLiteral("Home"), QStringLiteral("Work")};
    double kept = 0;
    for (auto _ : state) {
        const double before = heapInUse();
        RecordIndexes indexes;
        indexes.BuildListsLater(records.Records, defaultParams, defaultTags);
        indexes.EnsureLists();
        state.PauseTiming();
        kept = heapInUse() - before;
        if (indexes.SiteNames.count() != count || indexes.ParamValueCount() < qsizetype(count) * 4)
            state.SkipWithError("the lists hold other entries than the records give");
        state.ResumeTiming();
    }
    state.counters["heap_per_record"] = kept / count;
    QLocale::setDefault(saved);
}
BENCHMARK(BM_ListsAfterOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The lists are built on the event loop's idle turns: a timer needs the application.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
