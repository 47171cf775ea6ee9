#pragma once

class CommandBarView;
class EditorPanelView;
class FrontView;
class InfoBarView;
class ModePanelsView;
class OpeningView;
class RecordsPanelView;

// The main window as application control drives it, one interface per part of what it shows. A
// part left null is one the caller has not got: application control then changes state only
// there.
struct MainWindowViews {
    ModePanelsView *modePanels = nullptr;
    RecordsPanelView *recordsPanel = nullptr;
    CommandBarView *commandBar = nullptr;
    InfoBarView *infoBar = nullptr;
    OpeningView *opening = nullptr;
    EditorPanelView *editorPanel = nullptr;
    FrontView *front = nullptr;

    // Every part from one window that shows them all.
    template <typename Window>
    [[nodiscard]] static MainWindowViews of(Window &window)
    {
        return {&window, &window, &window, &window, &window, &window, &window};
    }

    friend bool operator==(const MainWindowViews &, const MainWindowViews &) = default;
};
