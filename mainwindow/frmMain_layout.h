#pragma once

#include "app/WindowMode.h"

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>

// Placement of the main window's panels and controls, as one pure function of the window's
// inner size, the mode and the design sizes. Every value is in logical pixels and relative to
// the control's container. Lines are rectangles one pixel high from X1 to X2.
namespace frmMainLayout {

inline constexpr int MinWidth = 275;
inline constexpr int MinHeight = 500;
inline constexpr int MaxWidth = 1000;

// Sizes and places the layout reads and never sets.
struct Design {
    int gap = 10;
    int tbHeight = 39;
    int tbeHeight = 28;
    int txtSearchHeight = 23;
    int txtPasswordHeight = 21;
    QSize pctEnter{235, 137};
    int pctPassWidth = 147;
    QSize pctZamok{41, 59};
    QSize pctPin{151, 81};
    QSize imgPin{10, 53};
    int lblInfoHeight = 13;
    int icon = 16; // backup, search, calculator, drop-down, clear, alert, save, notice and arrow icons
    int pctCaptionClose = 17;
    QSize pctSortTab{20, 388};
    QSize pctFS{169, 293};
    QSize pctScroll{5, 3};
    int lblCaptionHeight = 19;
    QSize pctLO{19, 19};
    QSize lblWWW{130, 13}; // wide enough for the site's host name
    int pctLockInfoHeight = 57;
    QSize pctCS{23, 19};
    QSize pctChange{229, 241};
    QSize pctStart{215, 249};
    int pctNewWidth = 229;

    // Inside the unlock block pctEnter: the password row, the unlock button beside it, the prompt
    // above and the error line below.
    QPoint pctPass{44, 60};
    int cmdEnterLeft = 195;
    int cmdEnterWidth = 40;
    // The prompt and the error line take two lines when their texts need them.
    QRect lblEnter{44, 22, 191, 36};
    QRect lblErr{44, 94, 191, 40};

    // Inside the "New" panel: the heading above the entry block pctCrt.
    QRect lblCreate{0, 0, 229, 30};
    int pctCrtHeight = 196;

    // Width of the "New" panel: its design width, or three fifths of a wider window, so that the
    // path of the new file gets room to be read.
    [[nodiscard]] int newPanelWidth(int windowWidth) const { return std::max(pctNewWidth, windowWidth * 3 / 5); }
    // Height of the "New" panel, fixed when the window loads: the heading, two gaps, the entry
    // block and one gap.
    [[nodiscard]] int newPanelHeight() const { return lblCreate.bottom() + 1 + 2 * gap + pctCrtHeight + gap; }
    // Top of pctCrt inside pctNew.
    [[nodiscard]] int pctCrtTop() const { return lblCreate.bottom() + 1 + 2 * gap; }
};

struct Input {
    QSize inner;  // the window's client size
    WindowMode mode = WindowMode::None;
    bool alertIconVisible = false;
    int tagStripHeight = 10; // the current height of pctTags
    int searchListHeight = 160; // the current height of lstSearch, sized by its rows
    Design design;
};

// Control name (control arrays with their index, "pctCS(2)") -> rectangle in its container.
// The centred panels pctNew, pctChange and pctStart are placed only in their modes; elsewhere
// they keep their last place.
using Result = QHash<QString, QRect>;

[[nodiscard]] Result Compute(const Input &input);

// Height of the open tag strip fitted to its text: the last character's top (or the caret's when
// the box is empty) plus three times the font's point size, at most 150, plus two gaps.
[[nodiscard]] int FitTagStripHeight(double lastCharY, double fontPoints, int gap);

} // namespace frmMainLayout
