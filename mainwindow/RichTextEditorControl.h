#pragma once

#include "app/EditorControl.h"

class RichText;

// The record editor and the tag strip as the program's rich-text control provides them.
class RichTextEditorControl final : public EditorControl {
public:
    explicit RichTextEditorControl(RichText &control) : m_control(control) {}

    [[nodiscard]] QString text() const override;
    void setText(const QString &text) override;
    [[nodiscard]] int selStart() const override;
    void setSelection(int start, int length) override;
    void setIndent(int pixels) override;
    void setSelColor(const QColor &color) override;
    void setSelUnderline(bool on) override;
    void setParagraphFormat() override;
    void setVisible(bool visible) override;
    void setFocus() override;

private:
    RichText &m_control;
};
