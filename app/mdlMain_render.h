#pragma once

#include "app/mdlMain_view.h"
#include "foundation/RichText.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include <functional>
#include <memory>

class QTextDocument;

namespace mdlMain {

struct RenderStyle {
    // Left indent of every paragraph, pixels.
    int indent = 10;
    // Line height in percent of a single line.
    int lineHeightPercent = 120;
    QColor separatorLine = QColor(153, 153, 153);
    QColor separatorBackground = QColor(Qt::white);
};

// The greys blended from the window background (a) and the text colour (b) of a palette:
// grey = (a - (a - b) / 5 + b) / 2, light grey = (b - (b - a) / 5 + a) / 2, by grey level.
[[nodiscard]] QColor ColorGrey(const QPalette &palette);
[[nodiscard]] QColor ColorGreyLight(const QPalette &palette);

// The rendering's style for a control: indent, separator colours from its palette.
[[nodiscard]] RenderStyle StyleFor(const RichText &control, int indent);

// The face search hits are drawn in, in the control's font.
[[nodiscard]] QFont HitFace(const RichText &control);
// Loads that face and draws its common glyphs once, so that the first search, which is the first
// text drawn in it, does not wait for them (about a millisecond). Meant for a moment when the
// user is not waiting, such as the lock panel.
void PrepareHitFace(const RichText &control);

// Writes a view model into a fresh document set up like the control's, in one pass: the display
// texts in their runs' formats, a separator object between "line break" pairs where the model
// has its separators, so that the document's offsets are the model's.
[[nodiscard]] std::unique_ptr<QTextDocument> RenderViewDocument(const RichText &control,
                                                                const ViewModel &model,
                                                                const RenderStyle &style);

// Where a document's writer takes its model from: the model laid out to more than the given
// offset where it has more (ExtendView), or nullptr once that model is no longer shown.
using ViewModelSource = std::function<const ViewModel *(int upTo)>;

// Writes a view model's document in parts, each ending after a record's separator or, inside a
// long record, at a paragraph a little past what was asked for, with the same pieces as
// RenderViewDocument writes in one pass. It asks its source to lay out the
// records it comes to.
class ViewDocumentWriter final : public RichTextTail {
public:
    // Writes a copy of the model, which it lays out itself.
    ViewDocumentWriter(const ViewModel &model, const RenderStyle &style);
    ViewDocumentWriter(ViewModelSource source, const RenderStyle &style);
    bool writeTo(QTextCursor &cursor, int upTo) override;
    [[nodiscard]] bool isWhole() const { return m_whole; }
    // The text seen so far holds a run without a break too long for the usual wrapping.
    [[nodiscard]] bool hasOverlongRun() const { return m_overlong; }

private:
    // Takes in the display text laid out since the last call: soft breaks and overlong runs.
    void takeNewText(const ViewModel &model);

    ViewModelSource m_source;
    // Offsets where an overlong line is cut into paragraphs by a soft break, ascending.
    QList<int> m_softBreaks;
    RenderStyle m_style;
    // How much of the display text has been taken in.
    int m_seen = 0;
    bool m_overlong = false;
    bool m_whole = false;
    int m_pos = 0;
    qsizetype m_run = 0;
    qsizetype m_separator = 0;
    qsizetype m_softBreak = 0;
};

// A view's document as first shown: the records down to the caret target and about a screenful
// more, and the writer of the rest (none when the document is whole).
struct ViewDocumentStart {
    std::unique_ptr<QTextDocument> doc;
    std::unique_ptr<ViewDocumentWriter> tail;
};
[[nodiscard]] ViewDocumentStart RenderViewDocumentStart(const RichText &control, const ViewModel &model,
                                                        const RenderStyle &style);
// The same for a model that its owner lays out as the writer asks; the start is written down to
// `caretTarget` and a screenful more.
[[nodiscard]] ViewDocumentStart RenderViewDocumentStart(const RichText &control, ViewModelSource source,
                                                        int caretTarget, const RenderStyle &style);

// Shows the document in the control, puts the caret on target and scrolls its line to the top;
// the control writes the rest of the document as the view needs it and when idle.
void ShowViewDocument(RichText &control, ViewDocumentStart start, int target);

} // namespace mdlMain
