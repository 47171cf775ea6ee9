#pragma once

#include <QColor>
#include <QList>

// One stretch of text with one character format; an invalid colour keeps the text colour.
struct FormatRun {
    int start = 0;
    int length = 0;
    QColor color;
    bool bold = false;
    bool underline = false;

    friend bool operator==(const FormatRun &, const FormatRun &) = default;
};

// Collects format layers over a text and resolves them into non-overlapping runs, the way
// formatting ranges one after another resolves: a later colour wins over an earlier one, while
// bold and underline add up.
class RunPainter {
public:
    // A range with a colour (invalid: none) and bold/underline when set.
    void paint(int start, int length, const QColor &color, bool bold = false, bool underline = false);

    // The runs over a text of the given length, in text order, without plain stretches;
    // neighbouring stretches with the same format are one run.
    [[nodiscard]] QList<FormatRun> runs(int textLength) const;

private:
    struct Layer {
        int start;
        int end;
        QColor color;
        bool bold;
        bool underline;
    };
    QList<Layer> m_layers;
};
