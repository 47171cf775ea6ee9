#pragma once

#include "app/mdlMain_view.h"

#include <QColor>
#include <QPalette>

#include <memory>

class QTextDocument;
class RichText;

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

// Writes a view model into a fresh document set up like the control's, in one pass: the display
// texts in their runs' formats, a separator object between "line break" pairs where the model
// has its separators, so that the document's offsets are the model's.
[[nodiscard]] std::unique_ptr<QTextDocument> RenderViewDocument(const RichText &control,
                                                                const ViewModel &model,
                                                                const RenderStyle &style);

// Shows the document in the control, puts the caret on target and scrolls its line to the top.
void ShowViewDocument(RichText &control, std::unique_ptr<QTextDocument> doc, int target);

} // namespace mdlMain
