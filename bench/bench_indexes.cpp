#include "BenchRecords.h"
#include "database/RecordIndexes.h"

#include <QLocale>

#include <benchmark/benchmark.h>

namespace {

constexpr int RecordCount = 10000;

// What opening a database does: every live record indexed (tags, parameters, reminders, site),
// then the value list trimmed and the tag and site lists sorted.
void BM_BuildAllIndexes(benchmark::State &state)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const RecordList records = BenchRecords::makeRecords(RecordCount, true);
    for (auto _ : state) {
        RecordIndexes indexes;
        for (int i = 0; i < records.Records.size(); ++i) {
            const RecordIndex index(i);
            if (records.IsRecordDeleted(index))
                continue;
            indexes.IndexRecordTags(records, index);
            indexes.IndexRecordParams(records, index);
            indexes.IndexRecordEvent(records, index);
            indexes.IndexRecordSite(records, index);
        }
        indexes.TrimParamValues();
        indexes.SortTagLists();
        RecordIndexes::SortCollection(indexes.SiteNames);
        benchmark::DoNotOptimize(indexes.ParamValueCount());
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
    QLocale::setDefault(saved);
}
BENCHMARK(BM_BuildAllIndexes)->Unit(benchmark::kMillisecond);

// One index at a time, to see where the time goes.
using IndexStep = void (RecordIndexes::*)(const RecordList &, RecordIndex);

void BM_OneIndex(benchmark::State &state, IndexStep step)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const RecordList records = BenchRecords::makeRecords(RecordCount, true);
    for (auto _ : state) {
        RecordIndexes indexes;
        for (int i = 0; i < records.Records.size(); ++i)
            (indexes.*step)(records, RecordIndex(i));
        benchmark::DoNotOptimize(indexes.ParamValueCount());
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
    QLocale::setDefault(saved);
}
BENCHMARK_CAPTURE(BM_OneIndex, Tags, &RecordIndexes::IndexRecordTags)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneIndex, Params, &RecordIndexes::IndexRecordParams)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneIndex, Event, &RecordIndexes::IndexRecordEvent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneIndex, Site, &RecordIndexes::IndexRecordSite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
