#pragma once

#include <QLabel>

// A label of a fixed width whose text may be longer: given the height of more lines it wraps the
// text onto them at whole words (at most MostLines); what does not fit ends in as many whole
// words as fit followed by "…", and its tooltip gives the whole text. text() is always the whole
// text.
class FittedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The most lines a notice takes.
    static constexpr int MostLines = 3;

    // The text as drawn in the current size, its lines joined by "\n".
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool isElided() const;
    // The lines (at most MostLines) the text needs to be read whole at this width.
    [[nodiscard]] int linesNeeded(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
