/*
 * Adapts a RichText control to the EditorControl interface. Reading and writing the text go
 * through the api rich-text helpers, with false as their last argument; selection, indent, colour,
 * underline, visibility and focus pass straight to the wrapped control. The control is held by
 * reference, so it must outlive this adapter.
 */
#include "mainwindow/RichTextEditorControl.h"

#include "foundation/RichText.h"
#include "foundation/api_richtext.h"

QString RichTextEditorControl::text() const
{
    return api::GetRichTextW(m_control, false);
}

void RichTextEditorControl::setText(const QString &text)
{
    api::SetTextW(m_control, text, false);
}

int RichTextEditorControl::selStart() const
{
    return m_control.selStart();
}

void RichTextEditorControl::setSelection(int start, int length)
{
    m_control.setSelection(start, length);
}

void RichTextEditorControl::setIndent(int pixels)
{
    m_control.setIndent(pixels);
}

void RichTextEditorControl::setSelColor(const QColor &color)
{
    m_control.setSelColor(color);
}

void RichTextEditorControl::setSelUnderline(bool on)
{
    m_control.setSelUnderline(on);
}

void RichTextEditorControl::setParagraphFormat()
{
    api::SetParagraphFormat(m_control);
}

void RichTextEditorControl::setVisible(bool visible)
{
    m_control.setVisible(visible);
}

void RichTextEditorControl::setFocus()
{
    m_control.setFocus();
}
