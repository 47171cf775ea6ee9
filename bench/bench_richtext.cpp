// Offset mapping of the records view: every caret move, selection and click converts between
// program offsets and document positions on a view of up to 1000 records.
#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"
#include "foundation/RichTextSeparator.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 1000;

// A view of 1000 records of a few lines each, separated like the records view.
std::unique_ptr<QTextDocument> buildView(const RichText &view)
{
    auto doc = view.newDocument();
    QTextCursor cursor(doc.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < kRecords; ++i) {
        RichTextDocument::insertText(cursor, QStringLiteral("Record %1 www.example.com\r\n").arg(i), bold);
        RichTextDocument::insertText(
            cursor,
            QStringLiteral("User: \u0438\u0432\u0430\u043D \U0001F600\r\nPassword*: secret%1\r\n"
                           "Tags: one, two\r\nA line with a lone\nbreak and more text.")
                .arg(i),
            QTextCharFormat());
        RichTextDocument::insertText(cursor, u"\r\n", QTextCharFormat());
        RichTextSeparator::insert(cursor, Qt::lightGray, Qt::white);
        RichTextDocument::insertText(cursor, u"\r\n", QTextCharFormat());
    }
    return doc;
}

struct View {
    View()
    {
        view.swapDocument(buildView(view));
        length = view.textLength();
    }
    RichText view;
    int length = 0;
};

View &sharedView()
{
    static View v;
    return v;
}

void BM_PositionFromOffset(benchmark::State &state)
{
    View &v = sharedView();
    int offset = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.view.positionFromOffset(offset));
        offset = (offset + 7919) % v.length;
    }
}
BENCHMARK(BM_PositionFromOffset);

void BM_OffsetFromPosition(benchmark::State &state)
{
    View &v = sharedView();
    const int positions = v.view.document()->characterCount();
    int position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.view.offsetFromPosition(position));
        position = (position + 7919) % positions;
    }
}
BENCHMARK(BM_OffsetFromPosition);

// What a click or arrow key costs: set the caret by offset and read the selection back.
void BM_SetAndReadSelection(benchmark::State &state)
{
    View &v = sharedView();
    int offset = 0;
    for (auto _ : state) {
        v.view.setSelection(offset, 12);
        benchmark::DoNotOptimize(v.view.selStart() + v.view.selLength());
        offset = (offset + 7919) % v.length;
    }
}
BENCHMARK(BM_SetAndReadSelection);

void BM_BuildView(benchmark::State &state)
{
    View &v = sharedView();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildView(v.view));
}
BENCHMARK(BM_BuildView)->Unit(benchmark::kMillisecond);

// Building, swapping in, and laying out the whole view (scroll range, every separator).
void BM_BuildSwapAndLayOut(benchmark::State &state)
{
    RichText view;
    view.resize(400, 600);
    for (auto _ : state) {
        view.swapDocument(buildView(view));
        benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_BuildSwapAndLayOut)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
