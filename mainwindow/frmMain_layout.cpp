/*
 * Computes a rectangle for every named control from the window's inner size, its mode and the
 * design sizes, and stores each one in Result under the control's name. Compute places the
 * toolbar, the lock panel, the info bar, the records panel, the caption bar, the editor panel and
 * the lock notice. Later steps read rectangles that earlier ones returned: the info bar's height,
 * the caption's bottom and the lock panel. Most rectangles are relative to their parent panel, so
 * txtPassword, for example, is placed inside pctPass1. Each value is worked out in double and
 * rounded as it is stored, so later steps read rounded numbers.
 */
#include "mainwindow/frmMain_layout.h"

#include <algorithm>
#include <cmath>

namespace frmMainLayout {
namespace {

// Halves go to the even neighbour, as the window's own rounding does.
int whole(double value)
{
    // Under the default rounding mode, 2.5 becomes 2, 3.5 becomes 4 and -0.5 becomes 0.
    return static_cast<int>(std::nearbyint(value));
}

class Placer {
public:
    explicit Placer(Result &result) : result_(result) {}

    // Rounds left, top, width and height separately, so the right edge is round(left)+round(width)
    // and not round(left+width). It returns the rounded rectangle so that callers build on exactly
    // what was stored.
    QRect put(const QString &name, double left, double top, double width, double height)
    {
        const QRect rect(whole(left), whole(top), whole(width), whole(height));
        result_.insert(name, rect);
        return rect;
    }
    // A horizontal line one pixel high, running from x1 to x2.
    void line(const QString &name, double x1, double y, double x2) { put(name, x1, y, x2 - x1, 1); }

private:
    Result &result_;
};

// In these modes the caption bar and its panel are centred together as one block.
bool isCentredMode(WindowMode mode)
{
    return mode == WindowMode::Change || mode == WindowMode::New || mode == WindowMode::Start;
}

// Lock panel; the password row inside pctEnter first, since the rows around it read it.
QRect placeLockPanel(Placer &p, const Input &input)
{
    const Design &d = input.design;
    const double W = input.inner.width();
    const double H = input.inner.height();
    const double TB = d.tbHeight;
    const double G = d.gap;
    const QRect lock = p.put(QStringLiteral("pctLock"), 0, TB, W, H - TB);
    // pctEnter is centred across the lock panel and sits a third of the way down; for a panel 600
    // high and pctEnter 150 high, its top is at 150.
    const QRect enter = p.put(QStringLiteral("pctEnter"), (lock.width() - d.pctEnter.width()) / 2.0,
                              (lock.height() - d.pctEnter.height()) / 3.0, d.pctEnter.width(), d.pctEnter.height());
    // The password row is taken from the design position, with a height of the password box plus
    // 6.
    const QRect pass = p.put(QStringLiteral("pctPass"), d.pctPass.x(), d.pctPass.y(), d.pctPassWidth,
                             d.txtPasswordHeight + 6);
    // Inset one pixel at the top and bottom and one at the right inside pctPass.
    const QRect pass1 = p.put(QStringLiteral("pctPass1"), 0, 1, pass.width() - 1, pass.height() - 2);
    p.put(QStringLiteral("txtPassword"), G, 2, pass1.width() - G - 1, d.txtPasswordHeight);
    // pctLO is centred vertically and keeps the same gap from the right edge as from the top; with
    // pass1 26 high and pctLO 16, both gaps are 5.
    const double loTop = (pass1.height() - d.pctLO.height()) / 2.0;
    p.put(QStringLiteral("pctLO"), pass1.width() - d.pctLO.width() - loTop, loTop, d.pctLO.width(), d.pctLO.height());
    // The enter button shares the password row's top and height.
    p.put(QStringLiteral("cmdEnter"), d.cmdEnterLeft, pass.top(), d.cmdEnterWidth, pass.height());
    p.put(QStringLiteral("lblEnter"), d.lblEnter.x(), d.lblEnter.y(), d.lblEnter.width(), d.lblEnter.height());
    p.put(QStringLiteral("lblErr"), d.lblErr.x(), d.lblErr.y(), d.lblErr.width(), d.lblErr.height());
    // Given in lock-panel coordinates: pctEnter's origin plus the row's left, overlapping the last
    // 10 pixels of pctEnter.
    const QRect pin = p.put(QStringLiteral("pctPin"), enter.left() + pass.left(),
                            enter.top() + enter.height() - 10, d.pctPin.width(), d.pctPin.height());
    // imgPin sits half a gap left of the pin, and their bottom edges line up.
    p.put(QStringLiteral("imgPin"), pin.left() - d.imgPin.width() - G / 2, pin.top() + pin.height() - d.imgPin.height(),
          d.imgPin.width(), d.imgPin.height());
    // pctZamok overlaps the password row's left edge by 3 pixels.
    p.put(QStringLiteral("pctZamok"), pass.left() - d.pctZamok.width() + 3, pass.top() + pass.height() / 2.0 - 38,
          d.pctZamok.width(), d.pctZamok.height());
    return lock;
}

// Info bar at the bottom, placed from its own new height.
QRect placeInfoBar(Placer &p, const Input &input)
{
    const Design &d = input.design;
    const double W = input.inner.width();
    const double H = input.inner.height();
    const double G = d.gap;
    const double icon = d.icon;
    // The bar is one gap taller than the label; with a label of 20 and a gap of 10 it is 30 high
    // and starts at H - 30.
    const double infoHeight = d.lblInfoHeight + G;
    const QRect info = p.put(QStringLiteral("pctInfo"), 0, H - infoHeight, W, infoHeight);
    // The backup icon sits a third of a gap from the right edge and is centred vertically; its
    // other two states are given the same rectangle.
    const QRect backup = p.put(QStringLiteral("pctBackup0"), info.width() - icon - G / 3,
                               (info.height() - icon) / 2.0, icon, icon);
    p.put(QStringLiteral("pctBackup1"), backup.left(), backup.top(), icon, icon);
    p.put(QStringLiteral("pctBackup2"), backup.left(), backup.top(), icon, icon);
    // A separator line across the top edge of the info bar.
    p.line(QStringLiteral("line1"), 0, 0, W);
    // Copy-stack icons share one place left of the backup icon.
    const QRect cs = p.put(QStringLiteral("pctCS(0)"), info.width() - icon - d.pctCS.width() - 5, 2,
                           d.pctCS.width(), d.pctCS.height());
    for (int i = 1; i <= 3; ++i)
        p.put(QStringLiteral("pctCS(%1)").arg(i), cs.left(), cs.top(), cs.width(), cs.height());
    // The status line runs up to the icons.
    p.put(QStringLiteral("lblInfo"), G, G / 2, cs.left() - 2 * G, d.lblInfoHeight);
    return info;
}

// Records panel and search row.
void placeRecordsPanel(Placer &p, const Input &input, const QRect &info)
{
    const Design &d = input.design;
    const double W = input.inner.width();
    const double H = input.inner.height();
    const double TB = d.tbHeight;
    const double G = d.gap;
    const double icon = d.icon;
    // pctMain starts one pixel inside the toolbar and ends one pixel above the info bar.
    const QRect main = p.put(QStringLiteral("pctMain"), 0, TB - 1, W, H - TB - info.height());
    const QRect search =
        p.put(QStringLiteral("pctSearch"), 0, 0, 1024, d.txtSearchHeight + 2 * G + 3);
    const QRect searchIco = p.put(QStringLiteral("pctSearchIco"), G, G, W - 2 * G, d.txtSearchHeight + 3);
    const QRect imgSearch =
        p.put(QStringLiteral("imgSearch"), G / 2, (searchIco.height() - icon) / 2.0, icon, icon);
    p.put(QStringLiteral("imgCalc"), imgSearch.left(), imgSearch.top(), icon, icon);
    // The search box starts one gap after the search icon's width and leaves room for the
    // drop-down icon on the right.
    p.put(QStringLiteral("txtSearch"), imgSearch.width() + G, 2,
          W - (imgSearch.left() + imgSearch.width() + icon + G) - 1, d.txtSearchHeight);
    p.line(QStringLiteral("lnSearch"), 0, search.top() + search.height(), W);
    p.put(QStringLiteral("shpSearch"), 0, 0, searchIco.width(), searchIco.height());
    // Starts one gap below the search row and leaves out the sort-tab column on the right.
    const QRect fileStart = p.put(QStringLiteral("pctFileStart"), 0, search.height() + G,
                                  main.width() - d.pctSortTab.width(), main.height() - search.height());
    p.put(QStringLiteral("pctFS"), (fileStart.width() - d.pctFS.width()) / 2.0,
          (fileStart.height() - d.pctFS.height()) / 2.0, d.pctFS.width(), d.pctFS.height());
    // Rounded before use; for a search row at 0 that is 35 high and a gap of 10, this gives 45.
    const double below = whole(search.top() + search.height()) + G;
    p.put(QStringLiteral("pctSortTab"), main.width() - d.pctSortTab.width() - 1, below, d.pctSortTab.width(),
          d.pctSortTab.height());
    // The record list runs from below to one gap above pctMain's bottom and stays 2 pixels clear
    // of the sort tab.
    const QRect text = p.put(QStringLiteral("text"), 0, below, main.width() - 2 - d.pctSortTab.width(),
                             main.height() - below - G);
    // The drop-down icon keeps the same distance from the right edge as from the top.
    const double dropTop = (searchIco.height() - icon) / 2.0;
    const QRect drop = p.put(QStringLiteral("pctDropdown"), searchIco.width() - icon - dropTop, dropTop, icon, icon);
    p.put(QStringLiteral("pctClearSearch"), drop.left(), drop.top() + 1, icon, icon);
    // The two scroll icons sit just above and just below the record list.
    p.put(QStringLiteral("pctScrollTop"), 0, text.top() - d.pctScroll.height(), d.pctScroll.width(),
          d.pctScroll.height());
    p.put(QStringLiteral("pctScrollBottom"), 0, text.top() + text.height(), d.pctScroll.width(),
          d.pctScroll.height());
    // The history list overlaps the bottom pixel of the search box; its height comes from the
    // input.
    p.put(QStringLiteral("lstSearch"), 0, searchIco.top() + searchIco.height() - 1, main.width(), input.searchListHeight);
}

// Caption bar, before the editor panel that hangs from it. The centred modes put it on top of
// their panel as one block centred below the toolbar.
double placeCaptionBar(Placer &p, const Input &input)
{
    const Design &d = input.design;
    const double W = input.inner.width();
    const double H = input.inner.height();
    const double TB = d.tbHeight;
    const double G = d.gap;
    const double icon = d.icon;
    // The caption bar is the label's height plus a gap above and below.
    const double captionHeight = d.lblCaptionHeight + 2 * G;
    double captionLeft = G;
    double captionTop = TB + G;
    // The caption and panel block is centred below the toolbar. For W = 800 and a panel 400 wide,
    // the left edge is 200. For H = 600, TB = 40 and a block 300 high, the top is 40 + (560 -
    // 300)/2 = 170.
    if (isCentredMode(input.mode)) {
        const int newWidth = d.newPanelWidth(input.inner.width());
        const QSize panel = input.mode == WindowMode::New      ? QSize(newWidth, d.newPanelHeight())
                            : input.mode == WindowMode::Change ? d.pctChange
                                                                    : d.pctStart;
        const double h = whole(captionHeight + panel.height());
        captionLeft = whole((W - panel.width()) / 2);
        captionTop = whole(TB + ((H - TB) - h) / 2);
        const double panelTop = captionTop + captionHeight;
        // All three panels share one spot; in the other modes none of these three names is stored.
        p.put(QStringLiteral("pctNew"), captionLeft, panelTop, newWidth, d.newPanelHeight());
        p.put(QStringLiteral("pctChange"), captionLeft, panelTop, d.pctChange.width(), d.pctChange.height());
        p.put(QStringLiteral("pctStart"), captionLeft, panelTop, d.pctStart.width(), d.pctStart.height());
    }
    // The close box stands as far from the right edge as the bar from the left one; the bar ends
    // with it.
    const double closeLeft = W - 2 * captionLeft - d.pctCaptionClose;
    p.put(QStringLiteral("pctCaption"), captionLeft, captionTop, closeLeft + d.pctCaptionClose, captionHeight);
    // The close box is centred on the label line.
    const double closeTop = (d.lblCaptionHeight - d.pctCaptionClose) / 2.0;
    const QRect close =
        p.put(QStringLiteral("pctCaptionClose"), closeLeft, closeTop, d.pctCaptionClose, d.pctCaptionClose);
    const QRect save = p.put(QStringLiteral("pctSave"), close.left() - G - icon, close.top(), icon, icon);
    p.put(QStringLiteral("pctAlertIco"), 0, close.top(), icon, icon);
    // When the alert icon shows, the caption text moves right past it plus half a gap.
    const double captionTextLeft = input.alertIconVisible ? icon + G / 2 : 0;
    p.put(QStringLiteral("lblCaption"), captionTextLeft, 0, save.left() - G - captionTextLeft, d.lblCaptionHeight);
    p.line(QStringLiteral("lnCaption"), 0, d.lblCaptionHeight + G, close.left() + close.width());
    // The bar's bottom in window coordinates, which the editor panel hangs from.
    return captionTop + captionHeight;
}

// Editor panel under the caption bar, down to the info bar.
void placeEditorPanel(Placer &p, const Input &input, const QRect &info, double captionBottom)
{
    const Design &d = input.design;
    const double W = input.inner.width();
    const double H = input.inner.height();
    const double G = d.gap;
    const double icon = d.icon;
    // The panel starts one gap above the caption's bottom and ends exactly where the info bar
    // begins: its top plus its height equals H - info.height().
    const QRect edit = p.put(QStringLiteral("pctEdit"), 0, captionBottom - G, W, H - (captionBottom + info.height()) + G);
    // cmdCancel lies left of the panel's edge, outside the panel's visible area.
    p.put(QStringLiteral("cmdCancel"), -67, 0, 60, 23);

    // Inside the editor panel: the tag strip at the bottom, the toolbar at the top, the editor
    // between them.
    const double T = input.tagStripHeight;
    // The tag strip takes the bottom T pixels of the editor panel.
    const QRect tags = p.put(QStringLiteral("pctTags"), 0, edit.height() - T, edit.width(), T);
    p.put(QStringLiteral("txtTags"), G, G, tags.width() - 2 * G, T - 2 * G);
    // Both arrows share one rectangle, centred across the strip's top.
    const QRect exp0 = p.put(QStringLiteral("pctExp(0)"), tags.width() / 2.0 - icon / 2, G / 4, icon, icon);
    p.put(QStringLiteral("pctExp(1)"), exp0.left(), exp0.top(), icon, icon);
    // The toolbar starts 6 pixels left of the panel and is 6 pixels wider, so its right edge meets
    // the panel's.
    const QRect tbe = p.put(QStringLiteral("TBE"), -6, 1, edit.width() + 6, d.tbeHeight);
    p.line(QStringLiteral("lnTBE"), 0, 0, tbe.width());
    // The editor fills the space between toolbar and strip. With a panel 400 high, a gap of 10, T
    // = 60 and a toolbar 30 high, it runs from 40 to 330, one gap above the strip at 340.
    p.put(QStringLiteral("txtEdit"), 0, tbe.height() + G, edit.width() - G, edit.height() - G - T - tbe.height() - G);
}

// Reminder notice at the bottom of the lock panel, over the maker's address.
void placeLockNotice(Placer &p, const Input &input, const QRect &lock)
{
    const Design &d = input.design;
    const double G = d.gap;
    const double icon = d.icon;
    // The notice is a band along the bottom of the lock panel.
    const QRect lockInfo = p.put(QStringLiteral("pctLockInfo"), 0, lock.height() - d.pctLockInfoHeight, lock.width(),
                                 d.pctLockInfoHeight);
    // Text starts after the icon, which sits at G, plus another half gap.
    const double noticeLeft = 1.5 * G + icon;
    p.put(QStringLiteral("lblLockInfo"), noticeLeft, G + 2, lockInfo.width() - G - noticeLeft, lockInfo.height() - G);
    p.put(QStringLiteral("imgLockInfo"), G, G, icon, icon);
    // lblWWW is centred across the lock panel and sits one gap above its bottom.
    p.put(QStringLiteral("lblWWW"), (lock.width() - d.lblWWW.width()) / 2.0, lock.height() - d.lblWWW.height() - G,
          d.lblWWW.width(), d.lblWWW.height());
}

} // namespace

// The text height is the last character's y plus three font sizes, capped at 150, plus a gap above
// and below. For lastCharY 20, 9 points and a gap of 10, this gives 47 + 20 = 67; the result is
// never above 150 + 2*gap.
int FitTagStripHeight(double lastCharY, double fontPoints, int gap)
{
    const int text = std::min(whole(lastCharY + 3 * fontPoints), 150);
    return text + 2 * gap;
}

Result Compute(const Input &input)
{
    Result result;
    Placer p(result);
    // The toolbar spans the full width along the top.
    p.put(QStringLiteral("TB"), 0, 0, input.inner.width(), input.design.tbHeight);
    // The lock panel and info bar come first, and the caption bar before the editor panel, because
    // each later step reads the rectangles these return.
    const QRect lock = placeLockPanel(p, input);
    const QRect info = placeInfoBar(p, input);
    placeRecordsPanel(p, input, info);
    const double captionBottom = placeCaptionBar(p, input);
    placeEditorPanel(p, input, info, captionBottom);
    placeLockNotice(p, input, lock);
    return result;
}

} // namespace frmMainLayout
