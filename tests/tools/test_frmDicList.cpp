/*
 * Tests the completion list that drops down under a RichText editor: the helpers FilterCandidates
 * and ComputeInsertion, and the frmDicList window built on them. FilterCandidates picks and
 * recases the entries that match what was typed. ComputeInsertion decides the text to insert and
 * what comes next: close, drop down again, or open the date picker. DropDown shows the filtered
 * entries in the list's own Rich box. The fixture makes keepOpen always true so the list stays
 * open while a test drives it; the closing test swaps in a predicate it controls.
 */
#include "tools/frmDicList.h"

#include "foundation/RichText.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using DicList::ComputeInsertion;
using DicList::FilterCandidates;
using DicList::Insertion;

// Builds a QStringList from UTF-8 literals so the tables below stay short.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

TEST(DicListTest, FilteringTable)
{
    const QStringList abc = L({"alpha", "Alpine", "beta"});
    struct Case {
        const char *filter;
        int tip;
        QStringList shown;
    };
    // Each row is filter, tip and expected list. Matching ignores case and understands ? and [..]
    // patterns. With tip 2, matches come back with a capital first letter; with tip 1, they come
    // back as stored. An exact match at tip 1 leaves nothing to show, while tip 2 still offers its
    // recased form. Blank or all-space filters show every entry unchanged, and a broken pattern
    // such as "[" matches nothing.
    const Case cases[] = {
        {"al", 2, L({"Alpha", "Alpine"})},
        {"AL", 1, L({"alpha", "Alpine"})},
        {"alpha", 1, {}},
        {"alpha", 2, L({"Alpha"})},
        {"  ", 2, abc},
        {"", 1, abc},
        {"?l", 2, L({"Alpha", "Alpine"})},
        {"[ab]e", 2, L({"Beta"})},
        {"[", 2, {}},
        {"x", 2, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilterCandidates(abc, QString::fromUtf8(c.filter), c.tip), c.shown) << c.filter << " " << c.tip;
}

TEST(DicListTest, InsertionTable)
{
    using Then = Insertion::Then;
    // Arguments are the key, the entry, the length already typed and the tip, then optional flags.
    // With tip 1 only the untyped rest is added: 2 typed of "jane" leaves "ne". A ':' or ',' key
    // puts a space first, and the fifth argument adds ", ". With tip 2 the recased name plus ": "
    // covers the 2 typed characters. The name Event then opens the date picker, unless the sixth
    // argument is set.
    EXPECT_EQ(ComputeInsertion(u':', QStringLiteral("jane"), 0, 1), (Insertion{QStringLiteral(" jane"), 0, Then::Close}));
    EXPECT_EQ(ComputeInsertion(u',', QStringLiteral("work"), 0, 1, true),
              (Insertion{QStringLiteral(" work, "), 0, Then::Close}));
    EXPECT_EQ(ComputeInsertion(u'a', QStringLiteral("jane"), 2, 1), (Insertion{QStringLiteral("ne"), 0, Then::Close}));
    EXPECT_EQ(ComputeInsertion(QChar(), QStringLiteral("jane"), 0, 1), (Insertion{QStringLiteral("jane"), 0, Then::Close}));
    EXPECT_EQ(ComputeInsertion(u'l', QStringLiteral("Alpine"), 2, 2),
              (Insertion{QStringLiteral("Alpine: "), 2, Then::DropDownAgain}));
    EXPECT_EQ(ComputeInsertion(u'v', QStringLiteral("event"), 2, 2),
              (Insertion{QStringLiteral("Event: "), 2, Then::DatePicker}));
    EXPECT_EQ(ComputeInsertion(u'v', QStringLiteral("Event"), 2, 2, false, true),
              (Insertion{QStringLiteral("Event: "), 2, Then::DropDownAgain}));
}

class DicListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.resize(300, 200);
        editor.show();
        editor.activateWindow();
        editor.setFocus();
        // keepOpen is what the close timer consults; returning true keeps focus changes during a
        // test from closing the list.
        list.keepOpen = [] { return true; };
    }
    QWidget window;
    RichText editor{&window};
    frmDicList list;
};

TEST_F(DicListWindowTest, NameCompletionReplacesTheTypedPrefixAndAsksForValues)
{
    window.show();
    editor.setText(QStringLiteral("al"));
    editor.setSelStart(2);
    int again = 0;
    list.dropDownAgain = [&] { ++again; };
    // Shown for point (10,10), the list lands at (10,25), below that point, and is no wider than
    // its entries plus a margin.
    list.DropDown(&editor, 10, 10, L({"alpha", "Alpine", "beta"}), QStringLiteral("al"), 2);
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.Rich->text(), QStringLiteral("Alpha\r\nAlpine"));
    EXPECT_EQ(list.pos(), QPoint(10, 25));
    EXPECT_LE(list.width(), 202 + 20);

    // TakeFocus moves the keyboard into the list. Down selects the second line and Return applies
    // it: "al" becomes "Alpine: ". As a tip-2 name it also triggers dropDownAgain, which is only
    // called later, so the test polls for it.
    list.TakeFocus();
    QTest::keyClick(list.Rich, Qt::Key_Down);
    EXPECT_EQ(list.Rich->selText(), QStringLiteral("Alpine"));
    QTest::keyClick(list.Rich, Qt::Key_Return);
    EXPECT_EQ(editor.text(), QStringLiteral("Alpine: "));
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return again == 1; }, 2000));
}

TEST_F(DicListWindowTest, UpOnFirstLineGivesFocusBackAndOtherKeysGoToTheEditor)
{
    window.show();
    editor.setText(QStringLiteral("Login: "));
    editor.setSelStart(7);
    list.DropDown(&editor, 0, 0, L({"bob", "jane", "joe"}), QString(), 1);
    list.TakeFocus();
    // Down then Up returns to the first line and keeps the list open; a second Up on the first
    // line closes it.
    QTest::keyClick(list.Rich, Qt::Key_Down);
    QTest::keyClick(list.Rich, Qt::Key_Up);
    EXPECT_TRUE(list.isVisible());
    QTest::keyClick(list.Rich, Qt::Key_Up);
    EXPECT_FALSE(list.isVisible());

    list.DropDown(&editor, 0, 0, L({"bob", "jane", "joe"}), QString(), 1);
    list.TakeFocus();
    // A letter that is not a completion key closes the list and is typed into the editor, leaving
    // the caret after it at 8.
    QTest::keyClick(list.Rich, Qt::Key_J);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(editor.text(), QStringLiteral("Login: j"));
    EXPECT_EQ(editor.selStart(), 8);

    list.DropDown(&editor, 0, 0, L({"jane", "joe"}), QStringLiteral("j"), 1);
    list.TakeFocus();
    // Comma accepts "jane", the first match of "j", so the editor's "Login: j" becomes "Login:
    // jane, ".
    QTest::keyClick(list.Rich, Qt::Key_Comma);
    EXPECT_EQ(editor.text(), QStringLiteral("Login: jane, "));
}

TEST_F(DicListWindowTest, TallListIsCutAndClosesWhenTheProgramLosesTheForeground)
{
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many.append(QStringLiteral("item %1").arg(i));
    list.DropDown(&editor, 0, 0, many, QString(), 1);
    // At most 120 pixels high, cut below a whole line; as wide as its entries.
    const int pitch = list.Rich->charPos(8).y() - list.Rich->charPos(0).y();
    ASSERT_GT(pitch, 0);
    EXPECT_LE(list.Rich->height(), 120);
    // The height is at most 120 but within one pitch of it, so the cut falls after the last whole
    // line that fits.
    EXPECT_GT(list.Rich->height() + pitch, 120);
    EXPECT_LE(list.Rich->width(), 200 + 30);
    bool foreground = true;
    list.keepOpen = [&] { return foreground; };
    // A tick of the close timer while keepOpen is true leaves the list shown; once keepOpen
    // reports false, the list's own timer hides it within the wait.
    list.tmrClose_Timer();
    EXPECT_TRUE(list.isVisible());
    foreground = false;
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !list.isVisible(); }, 2000));

    // A filter equal to the only entry at tip 1 leaves nothing to show, so DropDown does not show
    // the list.
    list.DropDown(&editor, 0, 0, L({"a"}), QStringLiteral("a"), 1);
    EXPECT_FALSE(list.isVisible());
}

} // namespace
