#include "app/mdlTemplates.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// A templates file of n distinct templates: reading it must grow with the file, not its square.
QString makeTemplatesFile(int n)
{
    QString text;
    text.reserve(qsizetype(n) * 40);
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("[Template %1]\r\nLogin: \r\nPassword*: \r\n").arg(i);
    return text;
}

void BM_ParseTemplates(benchmark::State &state)
{
    const QString text = makeTemplatesFile(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(mdlTemplates::ParseTemplates(text).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseTemplates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
