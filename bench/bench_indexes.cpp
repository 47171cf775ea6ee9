#include "database/RecordIndexes.h"
#include "database/RecordList.h"
#include "foundation/VbDate.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <benchmark/benchmark.h>

namespace {

constexpr int RecordCount = 10000;

// A database of typical records: a title (every third one a web address), a few parameter
// lines with alternatives, running text, a tags line, and every fifth record a reminder.
RecordList makeRecords(int count)
{
    RecordList list;
    const QString stamp = VbDate::DateToStamp(VbDate::fromDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    for (int i = 0; i < count; ++i) {
        QString body = i % 3 == 0 ? QStringLiteral("https://www.site%1.example/login").arg(i)
                                  : QStringLiteral("Note number %1").arg(i);
        body += QStringLiteral("\r\nLogin: user%1, admin\r\nPassword*: secret%2\r\nAccount %3: %4")
                    .arg(i)
                    .arg(i * 7)
                    .arg(i % 40)
                    .arg(i % 1000);
        body += QStringLiteral("\r\n\r\nSome running text about record %1 that is long enough to "
                               "look like a real note.\r\nTags: Tag%2, tag%3, Common")
                    .arg(i)
                    .arg(i % 200)
                    .arg(i % 37);
        if (i % 5 == 0)
            body += QStringLiteral("\r\nEvent: %1/%2/2027 10:30 AM").arg(i % 12 + 1).arg(i % 28 + 1);
        list.append(body + QLatin1Char('\t') + stamp);
    }
    return list;
}

// What opening a database does: every live record indexed (tags, parameters, reminders, site),
// then the value list trimmed and the tag and site lists sorted.
void BM_BuildAllIndexes(benchmark::State &state)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const RecordList records = makeRecords(RecordCount);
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
    const RecordList records = makeRecords(RecordCount);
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
