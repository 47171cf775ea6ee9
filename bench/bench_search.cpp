#include "app/mdlMain_view.h"
#include "database/RecordList.h"
#include "foundation/VbDate.h"

#include <QDate>
#include <QTime>

#include <benchmark/benchmark.h>

namespace {

constexpr int RecordCount = 10000;

// Typical notes: a title or web address, parameter lines, running text and a tags line.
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
        list.append(body + QLatin1Char('\t') + stamp);
    }
    return list;
}

// One search typed into the search box over 10,000 records: every record is tested against the
// search words and the few that match are laid out.
void BM_SearchFilter(benchmark::State &state, const char *text)
{
    const RecordList records = makeRecords(RecordCount);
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

} // namespace

BENCHMARK_MAIN();
