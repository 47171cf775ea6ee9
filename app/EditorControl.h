#pragma once

#include <QColor>
#include <QString>

// A rich-text control as the record editing needs it: the record editor and the tag strip above
// it. Texts have CR LF line breaks and every offset counts CR LF as two characters, as the
// program's rich-text wrapper presents them.
class EditorControl {
public:
    virtual ~EditorControl() = default;

    [[nodiscard]] virtual QString text() const = 0;
    // Replaces the whole text.
    virtual void setText(const QString &text) = 0;
    // Caret or selection start.
    [[nodiscard]] virtual int selStart() const = 0;
    virtual void setSelection(int start, int length) = 0;
    // Left indent in pixels of every paragraph.
    virtual void setIndent(int pixels) = 0;
    // Formats the selection.
    virtual void setSelColor(const QColor &color) = 0;
    virtual void setSelUnderline(bool on) = 0;
    // The program's line spacing for every paragraph.
    virtual void setParagraphFormat() = 0;
    // Hidden while it is formatted.
    virtual void setVisible(bool visible) = 0;
    virtual void setFocus() = 0;
};
