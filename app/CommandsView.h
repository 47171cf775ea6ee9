#pragma once

#include <QString>

class RichText;

// Caption and states of one entry of the records view's context menu.
struct PopEditEntry {
    QString caption;
    bool visible = true;
    bool enabled = true;

    friend bool operator==(const PopEditEntry &, const PopEditEntry &) = default;
};

// The records view's context menu `mnuPopEdit` as a right click prepares it. An empty caption
// leaves the entry's caption as it is.
struct PopEditMenu {
    PopEditEntry mnuPopCopyWord;
    PopEditEntry mnuPopCopy;
    PopEditEntry mnuSep98768;
    PopEditEntry mnuPopSearchWord;
    PopEditEntry mnuPopSearch;
    PopEditEntry mnuPopEditRec;
    PopEditEntry mnuPopDel;
    PopEditEntry mnuPopMoveTop;

    friend bool operator==(const PopEditMenu &, const PopEditMenu &) = default;
};

// What copy, paste, the copy-stack icon and the records view's clicks need of the main window.
// The main window registers its implementation while it exists.
class CommandsView {
public:
    virtual ~CommandsView() = default;
    // "text", "txtEdit" or "txtSearch": the text control that last had the focus.
    [[nodiscard]] virtual QString FocusedControl() const = 0;
    [[nodiscard]] virtual RichText *searchBox() = 0;
    [[nodiscard]] virtual RichText *editor() = 0;
    // Shows pctCS(index) alone and returns its tooltip.
    virtual QString showCopyStackIcon(int index) = 0;
    // Runs the search box's search now.
    virtual void runSearch() = 0;
    // Writes the captions and states of the records view's context menu.
    virtual void applyPopEditMenu(const PopEditMenu &menu) = 0;
};
