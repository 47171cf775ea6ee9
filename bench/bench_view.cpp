// Rendering the records view: 1000 records of about 1 KB, searched for three words that occur in
// every record, so that the full 1000 records are listed and every word is coloured 100 times.
#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/WindowSide.h"
#include "app/mdlMain_render.h"
#include "app/mdlMain_view.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/mdlLocalize.h"

#include "common/InertRecordsViewHost.h"

#include <QApplication>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 1000;
const QString kSearch = QStringLiteral("alpha Gamma user");

QString recordBody(int i)
{
    static const QStringList words = {"note", "alpha", "river", "gamma", "stone", "window", "paper",
                                      "green", "quick", "lamp", "silver", "market", "orange", "cloud"};
    QString body = QStringLiteral("Record %1 www.site%1.com\r\nUser: person%1@mail.com\r\nPassword*: secret%1\r\n"
                                  "Event: 2024-06-0%2 10:00\r\nTags: work, home, t%1\r\n")
                       .arg(i)
                       .arg(i % 9 + 1);
    quint32 seed = 2166136261u ^ static_cast<quint32>(i);
    while (body.size() < 1000) {
        seed = seed * 16777619u + 12345u;
        body += words[static_cast<int>(seed % static_cast<quint32>(words.size()))];
        body += (seed >> 8) % 11 == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    return body;
}

class BenchHost : public TestSupport::InertRecordsViewHost {
public:
    RichText *recordsView() override { return &control; }
    RichText control;
};

struct Fixture {
    Fixture()
    {
        mdlLocalize::LoadLanguage(0);
        for (int i = 0; i < kRecords; ++i)
            db.list.Records.append(recordBody(i) + u'\t' + VbDate::DateToStamp(45000 + i));
        db.EventCutoff = 45000;
        host.control.resize(800, 600);
        host.control.show();
    }
    AppContextGuard ctx;
    DatabaseState &db = ctx->database;
    BenchHost host;
    const WindowSideGuard side{WindowSide{.records = &host}};
    RecordsView view;
};

// Created on first use, destroyed by main while the application still exists.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// The search step: filtering every record, link detection, layout of the texts and the runs.
void BM_SearchStep(benchmark::State &state)
{
    Fixture &f = fixture();
    mdlMain::ViewContext context;
    context.records = &f.db.list;
    context.endings = mdlMain::DomainEndingsFrom(mdlLocalize::Translate(Msg::DomainEndings));
    context.now = 45500;
    context.eventCutoff = 45000;
    const mdlMain::ViewRequest request{mdlMain::ViewList::search(kSearch), 0, 0, false, std::nullopt};
    for (auto _ : state) {
        mdlMain::ViewModel m = mdlMain::BuildView(request, context);
        benchmark::DoNotOptimize(m);
        if (m.NoteCount != kRecords)
            state.SkipWithError("not every record listed");
    }
}
BENCHMARK(BM_SearchStep)->Unit(benchmark::kMillisecond);

// The filter alone on a search that lists nothing: every body scanned for the words.
void BM_FilterNoMatch(benchmark::State &state)
{
    Fixture &f = fixture();
    mdlMain::ViewContext context;
    context.records = &f.db.list;
    const mdlMain::ViewRequest request{mdlMain::ViewList::search(QStringLiteral("alpha zebra")), 0, 0,
                                       false, std::nullopt};
    for (auto _ : state)
        benchmark::DoNotOptimize(mdlMain::BuildView(request, context));
}
BENCHMARK(BM_FilterNoMatch)->Unit(benchmark::kMillisecond);

// Writing the model into a fresh document, before it is shown.
void BM_WriteDocument(benchmark::State &state)
{
    Fixture &f = fixture();
    f.view.ShowRecords(mdlMain::ViewList::search(kSearch), true, 500);
    const mdlMain::RenderStyle style = mdlMain::StyleFor(f.host.control, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(mdlMain::RenderViewDocument(f.host.control, f.view.model(), style));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

// The rendering into the records view: model, the document down to a screenful below the visible
// part, swap, caret and scroll. Argument 0: the caret stays on top (typing a search); 1: a record
// in the middle is kept and scrolled to the top, which writes and lays the text out down to it.
// The replaced document and model are freed outside the timing, after the view's paint.
void BM_FullRender(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.view.ShowRecords(mdlMain::ViewList::search(kSearch), true, state.range(0) ? 500 : 0);
        state.PauseTiming();
        f.host.control.viewport()->repaint();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (f.view.NoteCount() != kRecords)
            state.SkipWithError("not every record listed");
    }
}
BENCHMARK(BM_FullRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
