#pragma once

class EditorControl;

// The edit panel: the record editor, the tag strip above it and the pick list under the caret.
class EditorPanelView {
public:
    virtual ~EditorPanelView() = default;

    // The record editor and the tag strip; null while the window has none.
    [[nodiscard]] virtual EditorControl *RecordEditor() = 0;
    [[nodiscard]] virtual EditorControl *TagStrip() = 0;
    // Selection length of the record editor.
    [[nodiscard]] virtual int editorSelLength() const = 0;
    // Left indent of the text views, in pixels.
    [[nodiscard]] virtual int TextMargin() const = 0;
    // The 3-second auto-save timer of the editor.
    virtual void SetAutoSaveTimer(bool enabled) = 0;
    // The parameter icon beside the editor line at the caret.
    virtual void ParamIco() = 0;
    // Lays the edit panel out after the tag strip changed; with show an open strip is fitted to
    // its text.
    virtual void ResizeTags(bool show) = 0;
    [[nodiscard]] virtual bool PickListVisible() const = 0;
    virtual void ClosePickList() = 0;
};
