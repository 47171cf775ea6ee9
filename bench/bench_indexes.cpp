#include "BenchRecords.h"
#include "database/RecordIndexes.h"

#include <QLocale>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
