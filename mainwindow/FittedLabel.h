#pragma once

#include <QLabel>

// A one-line label of a fixed width whose text may be longer: it shows as many whole words as
// fit followed by "…", and its tooltip gives the whole text. text() is always the whole text.
class FittedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The text as drawn in the current width.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool isElided() const { return shownText() != text(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
