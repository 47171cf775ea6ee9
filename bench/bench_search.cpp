#include "BenchRecords.h"
#include "app/mdlMain_view.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int RecordCount = 10000;

// One search typed into the search box over 10,000 records: every record is tested against the
// search words and the few that match are laid out.
void BM_SearchFilter(benchmark::State &state, const char *text)
{
    const RecordList records = BenchRecords::makeRecords(RecordCount, false);
    mdlMain::ViewContext context;
    context.records = &records;
    mdlMain::ViewRequest request;
    request.list = mdlMain::ViewList::search(QString::fromUtf8(text));
    qsizetype shown = 0;
    for (auto _ : state) {
        const mdlMain::ViewModel model = mdlMain::BuildView(request, context);
        shown = model.ShownRecordNumbers.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
}

BENCHMARK_CAPTURE(BM_SearchFilter, rare_word, "secret7777")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFilter, two_words_none_found, "account zzz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFilter, word_in_every_record, "common")->Unit(benchmark::kMillisecond);

// One more letter typed: the step before filtered the shorter text (not timed) and left what it
// found, so only the records it listed are tested again.
void BM_SearchFilterExtended(benchmark::State &state, const char *before, const char *text)
{
    const RecordList records = BenchRecords::makeRecords(RecordCount, false);
    mdlMain::FilterMemo memo;
    mdlMain::ViewContext context;
    context.records = &records;
    context.memo = &memo;
    mdlMain::ViewRequest shorter;
    shorter.list = mdlMain::ViewList::search(QString::fromUtf8(before));
    mdlMain::ViewRequest longer;
    longer.list = mdlMain::ViewList::search(QString::fromUtf8(text));
    qsizetype shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(mdlMain::BuildView(shorter, context));
        state.ResumeTiming();
        const mdlMain::ViewModel model = mdlMain::BuildView(longer, context);
        shown = model.ShownRecordNumbers.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = static_cast<double>(shown);
}

BENCHMARK_CAPTURE(BM_SearchFilterExtended, rare_word, "secret777", "secret7777")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFilterExtended, two_words_none_found, "account zz", "account zzz")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
