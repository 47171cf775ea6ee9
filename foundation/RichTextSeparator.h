#pragma once

#include <QColor>
#include <QObject>
#include <QTextObjectInterface>

class QTextCursor;
class QTextDocument;

// The record separator of the records view: one object character (one position, one program
// offset) drawn as a thin line across the whole text width. It is written in a paragraph of its
// own, so that the program's arrangement "line break, separator, line break" keeps its offsets.
class RichTextSeparator : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int ObjectType = QTextFormat::UserObject + 1;
    static constexpr int Height = 20;
    // The line is drawn on this pixel row counted from the bottom.
    static constexpr int LineRowFromBottom = 8;

    // Makes the document draw separators; safe to call more than once.
    static void install(QTextDocument &doc);

    // Inserts one separator at the cursor with its line and background colours.
    static void insert(QTextCursor &cursor, const QColor &line, const QColor &background);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    explicit RichTextSeparator(QObject *parent);
};
