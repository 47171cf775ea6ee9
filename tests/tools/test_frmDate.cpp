/*
 * Tests the date text the date dialog inserts, and the dialog itself. DateText::format must
 * produce text that VbConv::CDate reads back to the same moment in several locales. frmDate, shown
 * at a RichText editor, must insert that text at the caret or over the selection on OK, and insert
 * nothing when closed by Escape or by losing the foreground. The fixture gives every dialog test
 * an editor holding "Event: " with the caret after it, and a fixed date and time in the pickers.
 */
#include "tools/frmDate.h"

#include "foundation/RichText.h"
#include "foundation/VbConv.h"
#include "foundation/VbDate.h"

#include "common/TestSupport.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

TEST(DateTextTest, FourDigitYearsRoundTripThroughTheDateReader)
{
    // Single-digit day, hour and minute check the padding: 9:07 must end the text as " 09:07" in
    // every locale.
    const QDate date(2025, 1, 5);
    const QTime time(9, 7);
    for (const char *name : {"en_US", "de_DE", "ru_RU"}) {
        const QLocale locale(QString::fromUtf8(name));
        const QString text = DateText::format(date, time, locale);
        EXPECT_TRUE(text.contains(QStringLiteral("2025"))) << name << " " << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" 09:07"))) << name << " " << text.toStdString();
        // The text is parsed with the same locale it was formatted in, and the result must equal
        // the original date and time exactly.
        const auto parsed = VbConv::CDate(text, locale);
        ASSERT_TRUE(parsed) << name << " " << text.toStdString();
        EXPECT_EQ(VbDate::toDateTime(*parsed), QDateTime(date, time)) << name;
    }
}

class DateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        window.show();
        editor.setText(QStringLiteral("Event: "));
        // The caret goes to 7, just after the seven characters of "Event: ", so the first
        // insertion lands at the end.
        editor.setSelStart(7);
        dialog.pDate->setDate(QDate(2030, 6, 1));
        dialog.pTime->setTime(QTime(9, 7));
    }
    QWidget window;
    RichText editor{&window};
    frmDate dialog;
};

TEST_F(DateDialogTest, OkInsertsAtTheCaretOrOverTheSelection)
{
    dialog.ShowAt(&editor, QPoint(0, 0));
    dialog.cmdOK_Click();
    const QString inserted = DateText::format(QDate(2030, 6, 1), QTime(9, 7));
    EXPECT_EQ(editor.text(), QStringLiteral("Event: ") + inserted);
    EXPECT_FALSE(dialog.isVisible());

    // Selecting the text just inserted makes the second OK replace it rather than append, so the
    // editor ends with one date, now at 17:30.
    editor.setSelection(7, static_cast<int>(inserted.size()));
    dialog.pTime->setTime(QTime(17, 30));
    dialog.ShowAt(&editor, QPoint(0, 0));
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    EXPECT_EQ(editor.text(), QStringLiteral("Event: ") + DateText::format(QDate(2030, 6, 1), QTime(17, 30)));
}

TEST_F(DateDialogTest, EscAndLosingTheForegroundInsertNothing)
{
    dialog.ShowAt(&editor, QPoint(0, 0));
    QTest::keyClick(dialog.pDate, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(editor.text(), QStringLiteral("Event: "));

    dialog.ShowAt(&editor, QPoint(0, 0));
    ASSERT_TRUE(dialog.isVisible());
    // Activating the owning window takes the foreground from the dialog, which hides on its own,
    // so the test polls for up to 2000 ms.
    window.activateWindow();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !dialog.isVisible(); }, 2000));
    EXPECT_EQ(editor.text(), QStringLiteral("Event: "));
}

} // namespace
