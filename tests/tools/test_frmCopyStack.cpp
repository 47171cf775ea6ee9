#include "tools/frmCopyStack.h"

#include "foundation/Msg.h"
#include "foundation/mdlLocalize.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

QStringList numberedRows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows.append(QStringLiteral("Name %1").arg(i));
    return rows;
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

// A record of 300 fields queued at once shows its first rows and one that counts the others; a
// short queue shows every row.
TEST(CopyStackWindow, ALongQueueShowsItsFirstRowsAndCountsTheOthers)
{
    mdlLocalize::LoadLanguage(0);
    frmCopyStack window;
    const struct {
        int queued;
        QStringList shown;
    } rows[] = {
        {3, numberedRows(3)},
        {frmCopyStack::MaxRows, numberedRows(frmCopyStack::MaxRows)},
        {302, numberedRows(12) << mdlLocalize::Translate(Msg::CopyStackMoreRows, QStringLiteral("290"))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.queued);
        window.ShowRows(numberedRows(row.queued));
        EXPECT_EQ(window.rowTexts(), row.shown);
        EXPECT_TRUE(window.lblSI.front()->font().bold());
        EXPECT_LE(window.height(), screenArea().height());
    }
    EXPECT_EQ(rows[2].shown.last(), QStringLiteral("... and 290 more"));
}

// Wherever the pointer is, the window stays on the screen; near the bottom it goes above the
// pointer instead of over the place clicked.
TEST(CopyStackWindow, TheWindowStaysOnTheScreenAndGoesAboveThePointerNearTheBottom)
{
    frmCopyStack window;
    window.ShowRows(numberedRows(8));
    const QRect area = screenArea();
    const struct {
        QPoint pointer;
        bool above;
    } rows[] = {
        {area.center(), false},
        {area.topLeft(), false},
        {QPoint(area.right(), area.top() + 5), false},
        {area.bottomRight(), true},
        {QPoint(area.left() + 5, area.bottom() - 10), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pointer.x());
        SCOPED_TRACE(row.pointer.y());
        window.Place(row.pointer + QPoint(-8, 20));
        EXPECT_TRUE(area.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
        if (row.above) {
            EXPECT_LT(window.geometry().bottom(), row.pointer.y());
        } else {
            EXPECT_GT(window.geometry().top(), row.pointer.y());
        }
    }
}
