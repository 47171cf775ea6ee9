/*
 * Drives the real main window through the LoadedWindow fixture: the names of its controls, where
 * the layout puts them for each mode and width, what keys and Esc do, how the status line, caption
 * and notices fit, the copy-stack icons and window, the edge-panel pin and its slide timer, and
 * what MainForms registers while the window is loaded. Pure helpers such as PreviewKey,
 * ChooseCancel and frmFix::Place are checked by tables with no window at all. Most tests change
 * state through mdlMain calls such as SetMode and ShowStatus and then read the widgets back, so
 * they rely on those calls updating the window at once.
 */
#include "app/AppContext.h"
#include "app/internal/StateAccess.h"
#include "mainwindow/FittedLabel.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainForms.h"
#include "mainwindow/frmFix.h"
#include "mainwindow/frmMain_search.h"

#include "app/CopyStackController.h"
#include "app/mdlMain.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_startup.h"
#include "app/mdlTemplates.h"
#include "database/DatabaseState.h"
#include "common/TestSupport.h"
#include "common/FakeDesktop.h"
#include "foundation/RichText.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "tools/frmCopyStack.h"

#include "common/LoadedWindow.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QMessageBox>
#include <QHelpEvent>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <optional>

namespace {

class WindowFixture : public TestSupport::LoadedWindow {
protected:
    void SetUp() override { loadWindow(); }

    // Visible relative to the window: true when the widget would show if the window did, so tests
    // hold without showing the top-level window.
    bool shown(QWidget *w) const { return w->isVisibleTo(window.get()); }

    // Types a key into a control with the focus, the way the user does.
    void press(QWidget *target, int key)
    {
        // The key must go to the focused control, as it would for the user; if focus does not land
        // the ASSERT fails, but in this void helper it only leaves the helper and the calling test
        // goes on.
        target->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), target) << target->objectName().toStdString();
        QTest::keyClick(target, static_cast<Qt::Key>(key));
    }

};

TEST_F(WindowFixture, ControlsCarryTheirNames)
{
    // Each name must be found at least once; findChild returns the first match, so names shared by
    // several controls are counted below.
    const char *names[] = {
        "pctStart", "icoNewfile", "icoOpenfile", "icoRestorefile", "Label2", "Label10", "Label13", "Label9", "Label11",
        "Label12", "pctNew", "pctCrt", "txtPath", "cmdPath", "txtCreatePassword", "txtCreateRepeat", "Label1",
        "Label5", "lblPassQ", "cmdCreate", "cmdCancelCreate", "pctLO1", "lblLO1", "Line4", "lblCreate", "Label3",
        "Line3", "pctLock", "pctEnter", "pctZamok", "cmdEnter", "lblErr", "lblEnter", "pctPass", "pctPass1",
        "txtPassword", "pctLO", "lblLO", "pctPin", "cmdPin", "imgPin", "pctLockInfo", "imgLockInfo", "lblLockInfo",
        "lblWWW", "pctMain", "pctSearch", "pctSearchIco", "txtSearch", "shpSearch", "imgSearch", "imgCalc",
        "pctClearSearch", "pctDropdown", "lnSearch", "lstSearch", "text", "pctSortTab", "pctSort", "pctSelector",
        "pctScrollTop", "pctScrollBottom", "pctCopyIco", "pctFileStart", "pctFS", "pctFS1", "pctFS2", "pctFS3",
        "lblFS1", "lblFS7", "Line2", "Line6", "pctEdit", "TBE", "txtEdit", "pctParamIco", "pctTags", "txtTags",
        "pctExp", "lnTBE", "pctChange", "txtChangeCurPass", "txtChangeNewPass", "txtChangeRepeat", "Label8", "Label7",
        "Label6", "lblChangePass", "cmdChange", "cmdCancelChange", "lblChange", "pctLO2", "lblLO2", "Line5",
        "pctCaption", "lblCaption", "pctAlertIco", "pctSave", "pctCaptionClose", "lnCaption", "TB", "pctInfo",
        "lblInfo", "pctBackup0", "pctBackup1", "pctBackup2", "pctCS", "line1", "cmdCancel"};
    for (const char *name : names)
        EXPECT_NE(window->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // Nine PIN buttons share one object name, as do the seven sort tabs and the four copy-stack
    // icons.
    EXPECT_EQ(window->findChildren<QPushButton *>(QStringLiteral("cmdPin")).size(), 9);
    EXPECT_EQ(window->findChildren<QLabel *>(QStringLiteral("pctSort")).size(), 7);
    EXPECT_EQ(window->findChildren<QLabel *>(QStringLiteral("pctCS")).size(), 4);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvanlet"));
}

// The sort tabs stand top to bottom as recently used, newest first, recently changed, oldest
// first, deleted, reminders, calculator; each keeps the tooltip of its own list mode.
TEST_F(WindowFixture, SortTabsStandInTheirOrderEachWithItsOwnTip)
{
    namespace ListMode = Database::ListMode;
    // Rows in the order the tabs must stand, top to bottom; pctSort is indexed by the list mode's
    // value, not by row.
    const struct {
        ListMode::Value mode;
        Msg tip;
    } topToBottom[] = {
        {ListMode::DisplayOrder, Msg::SortTabRecentlyUsed},   {ListMode::NumberDescending, Msg::SortTabNewestFirst},
        {ListMode::ByDate, Msg::SortTabRecentlyChanged},      {ListMode::NumberAscending, Msg::SortTabOldestFirst},
        {ListMode::Deleted, Msg::SortTabDeleted},             {ListMode::Reminders, Msg::SortTabReminders},
        {ListMode::Calculator, Msg::SortTabCalculator},
    };
    // Starting at -1 lets a first tab at y 0 pass the strictly-greater check.
    int above = -1;
    int reached = 0;
    for (const auto &row : topToBottom) {
        SCOPED_TRACE(row.mode);
        const QLabel *tab = window->pctSort[static_cast<std::size_t>(row.mode)];
        EXPECT_GT(tab->y(), above);
        above = tab->y();
        EXPECT_EQ(tab->toolTip(), mdlLocalize::Translate(row.tip));
        ++reached;
    }
    // The table must have as many rows as there are list modes.
    EXPECT_EQ(reached, ListMode::Count);
}

TEST_F(WindowFixture, EveryPlacedNameIsAControlOfTheWindow)
{
    // Only the inner size is set; Compute returns the placements by name.
    frmMainLayout::Input input;
    input.inner = window->size();
    for (const QString &name : frmMainLayout::Compute(input).keys()) {
        // A name may carry an index in brackets, so "pctSort(3)" is looked up as "pctSort".
        const QString objectName = name.section(QLatin1Char('('), 0, 0);
        EXPECT_NE(window->findChild<QWidget *>(objectName), nullptr) << name.toStdString();
    }
}

TEST_F(WindowFixture, LayoutFollowsTheModeAndTheSize)
{
    mdlMain::SetMode(WindowMode::Start);
    window->resize(600, 700);
    // Lets the resize reach the layout before the geometries are read.
    QApplication::processEvents();
    // The start panel and its caption bar form one block centred below the toolbar.
    EXPECT_EQ(window->pctStart->geometry(), QRect(192, 265, 215, 249));
    // Centred in 600 pixels, a block 216 wide starts at 192; the caption's top 226 plus its height
    // 39 is 265, where the start panel begins, so the two form one block.
    EXPECT_EQ(window->pctCaption->geometry(), QRect(192, 226, 216, 39));
    mdlMain::SetMode(WindowMode::Edit);
    EXPECT_EQ(window->pctCaption->geometry().topLeft(), QPoint(10, 49));
    // In Edit the caption moves to the top left and the edit panel spans the full 600-pixel width
    // from y 78.
    EXPECT_EQ(window->pctEdit->geometry(), QRect(0, 78, 600, 599));
}

// The create panel widens with the window and gives the spare width to the path of the new file,
// which has a label of its own in every language; the password boxes keep their width.
TEST_F(WindowFixture, CreatePanelGivesThePathTheSpareWidthUnderItsLabel)
{
    // The second row's label, expected for language 1, is written as UTF-16 escapes.
    const struct {
        int language;
        const char16_t *label;
    } languages[] = {{0, u"Database file:"}, {1, u"\u0424\u0430\u0439\u043b \u0431\u0430\u0437\u044b \u0434\u0430\u043d\u043d\u044b\u0445:"}};
    int sizes = 0;
    for (const auto &language : languages) {
        SCOPED_TRACE(language.language);
        mdlLocalize::LoadLanguage(language.language);
        // Relabels the loaded window in the chosen language before the create panel is shown.
        mdlLocalize::LocalizeForm(window.get());
        mdlMain::SetMode(WindowMode::New);
        // As with more than one keyboard layout.
        window->pctLO1->show();
        int narrowPath = 0;
        int narrowBox = 0;
        // MinWidth comes first: the widths taken there are compared at MaxWidth.
        for (const int width : {frmMainLayout::MinWidth, frmMainLayout::MaxWidth}) {
            SCOPED_TRACE(width);
            window->resize(width, 700);
            QApplication::processEvents();
            QLabel *label = window->lblPath;
            ASSERT_TRUE(shown(label));
            EXPECT_EQ(label->text(), QString::fromUtf16(language.label));
            EXPECT_EQ(label->buddy(), window->txtPath);
            // The label's preferred width fits the width it got, so no part of it is cut, and it
            // stands above the path box.
            EXPECT_LE(label->sizeHint().width(), label->width());
            EXPECT_LE(label->geometry().bottom(), window->txtPath->geometry().top());
            // Every row gets the height it asks for, the path's button ends the path's row.
            EXPECT_LE(window->pctCrt->layout()->minimumSize().height(), window->pctCrt->height());
            EXPECT_EQ(window->pctCrt->width(), window->pctNew->width());
            // right() is x plus width minus 1, so this puts the button's right edge on the panel's
            // last column.
            EXPECT_EQ(window->cmdPath->geometry().right(), window->pctCrt->width() - 1);
            // The layout indicator stands just right of the password box.
            const QRect indicator = window->pctLO1->geometry();
            // A 19 by 19 indicator starting at most 12 pixels right of the password box.
            EXPECT_EQ(indicator.size(), QSize(19, 19));
            EXPECT_GT(indicator.left(), window->txtCreatePassword->geometry().right());
            EXPECT_LE(indicator.left(), window->txtCreatePassword->geometry().right() + 12);
            if (width == frmMainLayout::MinWidth) {
                narrowPath = window->txtPath->width();
                narrowBox = window->txtCreatePassword->width();
                // At the narrowest window the create panel is 229 pixels wide.
                EXPECT_EQ(window->pctNew->width(), 229);
            } else {
                // At the widest window the path box takes at least 300 more pixels, while both
                // password boxes stay as wide as at the narrowest.
                EXPECT_GE(window->txtPath->width(), narrowPath + 300);
                EXPECT_EQ(window->txtCreatePassword->width(), narrowBox);
                EXPECT_EQ(window->txtCreateRepeat->width(), narrowBox);
            }
            ++sizes;
        }
    }
    // Two languages times two widths: four passes, proving no early return skipped one.
    EXPECT_EQ(sizes, 4);
    // Later tests expect language 0.
    mdlLocalize::LoadLanguage(0);
}

TEST_F(WindowFixture, EachModeShowsItsPanelAndBars)
{
    struct Row {
        WindowMode mode;
        // Pointer to the panel member, so one loop can test every panel against every mode.
        QWidget *frmMain::*panel;
        bool caption;
        bool info;
    };
    const Row rows[] = {{WindowMode::Start, &frmMain::pctStart, true, false}, {WindowMode::New, &frmMain::pctNew, true, false},
                        {WindowMode::Lock, &frmMain::pctLock, false, false},  {WindowMode::Main, &frmMain::pctMain, false, true},
                        {WindowMode::Edit, &frmMain::pctEdit, true, true},    {WindowMode::Change, &frmMain::pctChange, true, false}};
    for (const Row &row : rows) {
        mdlMain::SetMode(row.mode);
        // Exactly one panel is shown: the one of the mode set.
        for (const Row &other : rows)
            EXPECT_EQ(shown(window.get()->*other.panel), other.panel == row.panel) << row.mode << " / " << other.mode;
        EXPECT_EQ(shown(window->pctCaption), row.caption) << row.mode;
        EXPECT_EQ(shown(window->pctInfo), row.info) << row.mode;
    }
}

// The close box needs a database path to go back to.
TEST_F(WindowFixture, StartPageCloseBoxOnlyWithAKnownDatabase)
{
    mdlMain::SetMode(WindowMode::Start);
    EXPECT_FALSE(shown(window->pctCaptionClose));
    EXPECT_EQ(window->lblCaption->text(), mdlLocalize::Translate(Msg::WelcomeCaption));
    db.DatabasePath = QStringLiteral("/tmp/notes.db");
    // SetMode is called again because the close box is decided when the mode is set, not when the
    // path changes.
    mdlMain::SetMode(WindowMode::Start);
    EXPECT_TRUE(shown(window->pctCaptionClose));
}

TEST_F(WindowFixture, EnterConfirmsTheFocusedPanel)
{
    struct Row {
        WindowMode mode;
        QLineEdit *frmMain::*box;
        QPushButton *frmMain::*button;
    };
    // Two rows for New: Enter in the repeat box and in the path box both click Create.
    const Row rows[] = {{WindowMode::Lock, &frmMain::txtPassword, &frmMain::cmdEnter},
                        {WindowMode::New, &frmMain::txtCreateRepeat, &frmMain::cmdCreate},
                        {WindowMode::New, &frmMain::txtPath, &frmMain::cmdCreate},
                        {WindowMode::Change, &frmMain::txtChangeRepeat, &frmMain::cmdChange}};
    for (const Row &row : rows) {
        mdlMain::SetMode(row.mode);
        QSignalSpy clicked(window.get()->*row.button, &QPushButton::clicked);
        QSignalSpy typed(window.get()->*row.box, &QLineEdit::returnPressed);
        press(window.get()->*row.box, Qt::Key_Return);
        EXPECT_EQ(clicked.count(), 1) << row.mode;
        // Enter is taken before the box sees it, so only the button fires.
        EXPECT_EQ(typed.count(), 0) << "the box never sees Enter";
    }
}

TEST_F(WindowFixture, KeysOfThePasswordBoxStayThere)
{
    mdlMain::SetMode(WindowMode::Lock);
    QSignalSpy lock(window.get(), &frmMain::lockRequested);
    QSignalSpy open(window.get(), &frmMain::openDatabaseRequested);
    // With focus in the lock panel's password box F4 does not lock and Ctrl+O does not open a
    // file, as the PreviewKey table has it for the password box.
    press(window->txtPassword, Qt::Key_F4);
    QTest::keyClick(window->txtPassword, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(lock.count(), 0);
    EXPECT_EQ(open.count(), 0);
    mdlMain::SetMode(WindowMode::Start);
    // With focus on the window itself the same keys act, and the extra Shift makes Ctrl+O a
    // different combination.
    window->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F4);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(lock.count(), 1);
    EXPECT_EQ(open.count(), 0) << "Ctrl+Shift+O is not Ctrl+O";
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(open.count(), 1);
}

TEST_F(WindowFixture, EscCancelsThePanelOfTheMode)
{
    // New and Change go back where the database state says; the start page likewise.
    struct Row {
        WindowMode from;
        const char *path;
        const char *password;
        WindowMode to;
    };
    // Where Esc leads follows the database state: no path gives Start, a path without a password
    // gives Lock, a path and a password give Main.
    const Row rows[] = {{WindowMode::New, "", "", WindowMode::Start},           {WindowMode::New, "/tmp/a.db", "", WindowMode::Lock},
                        {WindowMode::New, "/tmp/a.db", "pw", WindowMode::Main}, {WindowMode::Change, "/tmp/a.db", "", WindowMode::Lock},
                        {WindowMode::Change, "/tmp/a.db", "pw", WindowMode::Main}, {WindowMode::Start, "", "", WindowMode::Start},
                        {WindowMode::Start, "/tmp/a.db", "", WindowMode::Lock},  {WindowMode::Start, "/tmp/a.db", "pw", WindowMode::Main}};
    for (const Row &row : rows) {
        db.DatabasePath = QString::fromLatin1(row.path);
        db.MasterPassword = QString::fromLatin1(row.password);
        mdlMain::SetMode(row.from);
        // Text typed before Esc, to check that leaving New clears it.
        window->txtCreatePassword->setText(QStringLiteral("secret"));
        window->setFocus();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_EQ(state.Mode, row.to) << row.from << " " << row.path << " " << row.password;
        if (row.from == WindowMode::New) {
            EXPECT_TRUE(window->txtCreatePassword->text().isEmpty());
        }
    }
}

TEST_F(WindowFixture, EscInTheRecordsPanelClosesTheInnermostThing)
{
    db.DatabasePath = QStringLiteral("/tmp/a.db");
    db.MasterPassword = QStringLiteral("pw");
    mdlMain::SetMode(WindowMode::Main);
    QSignalSpy search(window.get(), &frmMain::searchRequested);

    window->txtSearch->setText(QStringLiteral("bank"));
    window->searchBox()->ToggleSearchDropDown();
    // The first Esc closes the history list, keeps the search text and gives focus back to the
    // search box.
    press(window->lstSearch, Qt::Key_Escape);
    EXPECT_FALSE(shown(window->lstSearch)) << "the history list closes first";
    EXPECT_EQ(window->txtSearch->text(), QStringLiteral("bank"));
    EXPECT_EQ(QApplication::focusWidget(), window->txtSearch);

    // The second Esc clears the text, which asks for one new search, and the mode stays Main.
    QTest::keyClick(window->txtSearch, Qt::Key_Escape);
    EXPECT_TRUE(window->txtSearch->text().isEmpty()) << "then the search text";
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(state.Mode, WindowMode::Main);
}

// The skin is read only from a regular file: a FIFO named as the skin file is ignored at once
// and the picture shown before stays.
TEST_F(WindowFixture, SkinFileThatIsAFifoIsIgnored)
{
    // A 4 by 4 picture of one colour, so the texture shown can be compared pixel by pixel.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::darkCyan);
    const QString picture = dir.filePath(QStringLiteral("skin.png"));
    ASSERT_TRUE(tile.save(picture));
    const QString fifo = dir.filePath(QStringLiteral("skin.jpg"));
    // Opening a FIFO for reading blocks until a writer appears, so a skin reader that opened it
    // would hang this test rather than fail it.
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    QWidget *search = window->findChild<QWidget *>(QStringLiteral("pctSearch"));
    ASSERT_NE(search, nullptr);

    // Skin on, with a regular picture file first, to have a known texture to compare against.
    mdlINI::SetOption(QStringLiteral("skin"), 1);
    mdlINI::SetOption(QStringLiteral("skinfile"), picture);
    window->RefreshSkin();
    // The skin is the window brush's texture on the search panel.
    const QImage shown = search->palette().brush(QPalette::Window).texture().toImage();
    ASSERT_EQ(shown.size(), QSize(4, 4));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::darkCyan));

    mdlINI::SetOption(QStringLiteral("skinfile"), fifo);
    window->RefreshSkin();
    // After pointing at the FIFO the texture is the previous picture, unchanged.
    EXPECT_EQ(search->palette().brush(QPalette::Window).texture().toImage(), shown);
}

TEST(KeyPreview, TableOfKeys)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers mods;
        bool password;
        bool panel;
        KeyAction action;
    };
    // Return confirms a panel only when the panel flag is set, and keypad Enter counts as Return;
    // F4 locks only outside the password box; Ctrl+` makes a new record only outside it; Ctrl+O
    // opens a file even over a panel, but not with Shift; Esc cancels everywhere.
    const Row rows[] = {
        {Qt::Key_F1, Qt::NoModifier, true, true, KeyAction::Help},
        {Qt::Key_Return, Qt::NoModifier, true, true, KeyAction::ConfirmPanel},
        {Qt::Key_Enter, Qt::KeypadModifier, false, true, KeyAction::ConfirmPanel},
        {Qt::Key_Return, Qt::NoModifier, false, false, KeyAction::None},
        {Qt::Key_F4, Qt::NoModifier, true, true, KeyAction::None},
        {Qt::Key_F4, Qt::NoModifier, false, false, KeyAction::Lock},
        {Qt::Key_QuoteLeft, Qt::ControlModifier, false, false, KeyAction::NewRecord},
        {Qt::Key_QuoteLeft, Qt::ControlModifier, true, true, KeyAction::None},
        {Qt::Key_O, Qt::ControlModifier, false, true, KeyAction::OpenDatabase},
        {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, false, false, KeyAction::None},
        {Qt::Key_N, Qt::ControlModifier, false, false, KeyAction::NewDatabase},
        {Qt::Key_N, Qt::NoModifier, false, false, KeyAction::None},
        {Qt::Key_Escape, Qt::NoModifier, true, true, KeyAction::Cancel},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PreviewKey(row.key, row.mods, row.password, row.panel), row.action) << row.key;
}

TEST(CancelDispatch, InnermostFirst)
{
    struct Row {
        CancelContext context;
        CancelAction action;
    };
    // Omitted trailing fields are value-initialised to false. The rows give the order: the fifth
    // field beats every other in Edit and Main; in Main the first field beats the second and the
    // second the third, and with none set the window hides; New and Change always cancel their
    // panel; Lock and None hide the window.
    const Row rows[] = {
        {{WindowMode::Edit, true, true, true, true}, CancelAction::CloseCopyStack},
        {{WindowMode::Main, false, false, false, true}, CancelAction::CloseCopyStack},
        {{WindowMode::Edit, true, true, true}, CancelAction::CancelEdit},
        {{WindowMode::Edit, false, false, false, false, true}, CancelAction::ClosePickList},
        {{WindowMode::Edit, false, false, false, true, true}, CancelAction::CloseCopyStack},
        {{WindowMode::Main, false, false, false, false, true}, CancelAction::HideWindow},
        {{WindowMode::New, false, false, false}, CancelAction::CancelCreate},
        {{WindowMode::Change, false, false, false}, CancelAction::CancelChange},
        {{WindowMode::Start, false, true, false}, CancelAction::CloseStartPage},
        {{WindowMode::Main, true, true, true}, CancelAction::HideLockInfo},
        {{WindowMode::Main, false, true, true}, CancelAction::HideSearchList},
        {{WindowMode::Main, false, false, true}, CancelAction::ClearSearch},
        {{WindowMode::Main, false, false, false}, CancelAction::HideWindow},
        {{WindowMode::Lock, false, false, false}, CancelAction::HideWindow},
        {{WindowMode::None, false, false, false}, CancelAction::HideWindow},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ChooseCancel(row.context), row.action) << row.context.mode;
}

// In the narrowest window every text can be read: the prompt and the error line of the lock
// panel wrap; the status line and the caption show whole words and "…", with the whole text
// as their tooltip.
TEST_F(WindowFixture, LongTextsCanBeReadInTheNarrowestWindow)
{
    // The narrowest window, 275 by 560.
    window->resize(275, 560);
    mdlMain::SetMode(WindowMode::Lock);
    QApplication::processEvents();
    window->lblEnter->setText(mdlLocalize::Translate(Msg::EnterPassword, mdlLocalize::Translate(Msg::OrQuickPin)));
    window->lblErr->setText(mdlLocalize::Translate(Msg::NotADatabaseFile, QStringLiteral("dir.box")));
    for (QLabel *wrapped : {window->lblEnter, window->lblErr}) {
        SCOPED_TRACE(wrapped->objectName().toStdString());
        // Wrapped at its width, each label's text needs no more height than the label has.
        EXPECT_LE(wrapped->heightForWidth(wrapped->width()), wrapped->height());
    }

    mdlMain::SetMode(WindowMode::Main);
    QApplication::processEvents();
    struct Row {
        QLabel *label;
        QString text;
    };
    // Texts longer than the lines a notice may take.
    const Row rows[] = {{window->lblInfo, mdlLocalize::Translate(Msg::Truncated, 1000).repeated(6)},
                        {window->lblCaption, mdlLocalize::Translate(Msg::DueRemindersNotice) +
                                                 QStringLiteral(" and a little more").repeated(12)}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label->objectName().toStdString());
        // Both labels must be FittedLabel to report whether and how they were elided.
        auto *label = qobject_cast<FittedLabel *>(row.label);
        ASSERT_NE(label, nullptr);
        label->setText(row.text);
        // The shown text ends in the ellipsis character U+2026.
        ASSERT_TRUE(label->isElided());
        const QString shown = label->shownText();
        ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
        for (const QString &line : shown.split(u'\n'))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width());
        // With line breaks as spaces and the ellipsis dropped, the shown text plus a space starts
        // the whole text: for "a b c d" shown as "a b…", "a b " is a prefix, so the cut falls
        // between words.
        EXPECT_TRUE(row.text.startsWith(QString(shown).replace(u'\n', u' ').chopped(1) + u' ')) << shown.toStdString();
        // A tooltip event at a point inside the label must show the whole text.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &help);
        EXPECT_EQ(QToolTip::text(), row.text);
        // Hidden so the next row's tooltip is read fresh.
        QToolTip::hideText();
    }
}

// The notices a user must read are read whole where they are told, at the first-start width and
// in a wide window, in either language: one too long for a line wraps onto two, and the window
// takes its room from the records rather than cutting it.
TEST_F(WindowFixture, NoticesAreReadWholeAtAnyWidth)
{
    int checked = 0;
    int wrapped = 0;
    for (const int language : {0, 1}) {
        mdlLocalize::LoadLanguage(language);
        for (const int width : {275, 900}) {
            window->resize(width, 560);
            QApplication::processEvents();
            // Sets no text itself: it checks that the label holds the text whole, not elided,
            // every line within its width, wrapped lines within its height, and the label inside
            // its bar.
            const auto readWhole = [&](QLabel *label, const QString &text) {
                SCOPED_TRACE(QStringLiteral("%1 px: %2").arg(width).arg(text).toStdString());
                auto *fitted = qobject_cast<FittedLabel *>(label);
                ASSERT_NE(fitted, nullptr);
                // Lets a relayout caused by a wrapped text settle before measuring.
                QApplication::processEvents();
                EXPECT_EQ(fitted->text(), text);
                EXPECT_FALSE(fitted->isElided()) << fitted->shownText().toStdString();
                const QStringList lines = fitted->shownText().split(u'\n');
                // Counts wrapped notices, to show that the narrow window does wrap some.
                if (lines.size() > 1) {
                    EXPECT_LE(lines.size() * fitted->fontMetrics().lineSpacing(), fitted->contentsRect().height());
                    ++wrapped;
                }
                for (const QString &line : lines)
                    EXPECT_LE(fitted->fontMetrics().horizontalAdvance(line), fitted->contentsRect().width());
                // Inside the bar that holds it.
                EXPECT_TRUE(fitted->parentWidget()->rect().contains(fitted->geometry()));
                ++checked;
            };
            mdlMain::SetMode(WindowMode::Main);
            // Four status notices and one caption notice for each of two languages and two widths:
            // 20 checks.
            for (const Msg notice : {Msg::BackupFailed, Msg::CopyStackCtrlClickAddsValue, Msg::PasswordChanged,
                                     Msg::PasswordAndQuickPinChanged}) {
                mdlMain::ShowStatus(mdlLocalize::Translate(notice));
                readWhole(window->lblInfo, mdlLocalize::Translate(notice));
            }
            mdlMain::ShowStatus(QString());
            // The lock info shows the due-reminders notice in the caption.
            mdlMain::SetLockInfo(true);
            readWhole(window->lblCaption, mdlLocalize::Translate(Msg::DueRemindersNotice));
            mdlMain::SetLockInfo(false);
        }
    }
    EXPECT_EQ(checked, 20);
    EXPECT_GE(wrapped, 3) << "the narrow window wraps the longer notices";
}

TEST_F(WindowFixture, CommandStateReachesTheToolbar)
{
    db.DatabasePath = QStringLiteral("/tmp/a.db");
    // In Lock with a known file: Lock is the checked command, Copy and the Tools menu are off,
    // Settings stays on.
    mdlMain::SetMode(WindowMode::Lock);
    EXPECT_TRUE(window->toolbarAction(ToolbarButton::Lock)->isEnabled());
    EXPECT_TRUE(window->toolbarAction(ToolbarButton::Lock)->isChecked());
    EXPECT_FALSE(window->toolbarAction(ToolbarButton::Copy)->isEnabled());
    EXPECT_FALSE(window->menuEnabled(QStringLiteral("mnuTools")));
    EXPECT_TRUE(window->menuEnabled(QStringLiteral("mnuSettings")));
    EXPECT_EQ(window->toolbarAction(ToolbarButton::Copy)->toolTip(), mdlLocalize::Translate(Msg::CopyTip));
}

TEST_F(WindowFixture, StatusLineEmptiesWhenItsTimerTicks)
{
    mdlMain::ShowStatus(QStringLiteral("copied"));
    // The status shows with its first letter raised.
    EXPECT_EQ(window->lblInfo->text(), QStringLiteral("Copied"));
    EXPECT_EQ(window->tmrInfo.interval(), 1500);
    EXPECT_TRUE(window->tmrInfo.isActive());
    // Emits the timer's signal directly instead of waiting 1.5 seconds.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window->tmrInfo, "timeout"));
    EXPECT_TRUE(window->lblInfo->text().isEmpty());
}

// A kept message stays until the user acts in the window, a key or a click; then it goes as an
// ordinary message does.
TEST_F(WindowFixture, AKeptStatusGoesAfterTheUsersNextAction)
{
    const struct {
        const char *action;
        std::function<void()> act;
    } cases[] = {
        {"key", [this] { press(window->text, Qt::Key_Right); }},
        {"click", [this] { QTest::mouseClick(window->lblInfo, Qt::LeftButton); }},
    };
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // A kept message starts no timer.
        mdlMain::ShowStatus(QStringLiteral("the master password was changed"), true);
        EXPECT_FALSE(window->tmrInfo.isActive());
        c.act();
        // After the action the message is still there and the ordinary 1500 ms timer has started.
        EXPECT_EQ(window->lblInfo->text(), QStringLiteral("The master password was changed"));
        ASSERT_TRUE(window->tmrInfo.isActive());
        EXPECT_EQ(window->tmrInfo.interval(), 1500);
        // The tick of the single-shot timer: it stops and empties the line.
        window->tmrInfo.stop();
        ASSERT_TRUE(QMetaObject::invokeMethod(&window->tmrInfo, "timeout"));
        EXPECT_TRUE(window->lblInfo->text().isEmpty());
        // Ended once: the next action leaves the line alone.
        c.act();
        EXPECT_FALSE(window->tmrInfo.isActive());
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// The lock panel's dots, which open the quick PIN, carry the menu entry's text as tooltip and
// accessible name, in each language.
TEST_F(WindowFixture, ThePinDotsAreNamedAfterTheirMenuEntry)
{
    const QStringList captions = {QStringLiteral("Show my QuickPin"), QStringLiteral("Показать мой QuickPin")};
    for (int language = 0; language < captions.size(); ++language) {
        SCOPED_TRACE(language);
        mdlLocalize::LoadLanguage(language);
        // A fresh window loaded under the language, so the tooltip comes from loading rather than
        // from relabelling the fixture's window.
        frmMain other;
        other.Form_Load();
        EXPECT_EQ(other.imgPin->toolTip(), captions.at(language));
        EXPECT_EQ(other.imgPin->accessibleName(), captions.at(language));
        other.UnloadByProgram();
        other.Form_Unload();
    }
    // Later tests expect language 0.
    mdlLocalize::LoadLanguage(0);
}

TEST_F(WindowFixture, HidingWithoutATrayMinimisesAndShowingBringsItBack)
{
    mdlMain::SetMode(WindowMode::Main);
    // Without a tray the window is minimised rather than hidden, and coming back gives focus to
    // the records view.
    mdlMain::HideMainWindow();
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->isVisible()) << "without a tray host the window stays reachable";
    mdlMain::ShowMainWindow(false);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(QApplication::focusWidget(), window->text);
}

TEST_F(WindowFixture, TagStripOpensAndCloses)
{
    mdlMain::SetMode(WindowMode::Edit);
    // Closed, the strip is 10 pixels high and the second of the pair of expander pictures shows.
    window->ShowTags(false);
    EXPECT_EQ(window->pctTags->height(), 10);
    EXPECT_FALSE(shown(window->pctExp[0]));
    EXPECT_TRUE(shown(window->pctExp[1]));
    window->ShowTags(true);
    // An empty tag box fits the strip from its caret: one line plus the two gaps.
    EXPECT_GT(window->pctTags->height(), 20);
    EXPECT_LE(window->pctTags->height(), 170);
    // bottom() + 1 is the first row below the editor; 10 more is the strip's top, so a 10-pixel
    // gap separates them.
    EXPECT_EQ(window->txtEdit->geometry().bottom() + 1 + 10, window->pctTags->y());
    window->resize(window->width(), window->height() + 40);
    QApplication::processEvents();
    EXPECT_EQ(window->txtEdit->geometry().bottom() + 1 + 10, window->pctTags->y()) << "a resize keeps the strip";
}

class CopyStackWindowTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The window is taken from the desktop before the desktop is moved into the controller,
        // which leaves the pointer empty.
        auto desktop = std::make_unique<SystemCopyStackDesktop>(window.get());
        stackWindow = desktop->window();
        stack = std::make_unique<CopyStackController>(std::move(desktop));
        // The old side is dropped before the new one, which points at this controller, takes its
        // place.
        side.reset();
        side.emplace(TestSupport::MainWindowSide(*window, nullptr, stack.get()));
        // Setting 1 shows icon 1, as the first test expects.
        mdlINI::Settings().set(QStringLiteral("allowcopystack"), 1);
        mdlMain::SetMode(WindowMode::Main);
    }
    void TearDown() override
    {
        // The side holds a raw pointer to the controller, so it goes first; the window goes last
        // with the base fixture.
        side.reset();
        stack.reset();
        WindowFixture::TearDown();
    }

    // The one copy-stack icon shown in the info bar.
    int shownIcon() const
    {
        // Returns the index of the only visible icon, or -1 when none is, and fails when two are.
        int shown = -1;
        for (int i = 0; i < 4; ++i) {
            if (window->pctCS[static_cast<std::size_t>(i)]->isVisibleTo(window.get())) {
                EXPECT_EQ(shown, -1) << "two icons shown";
                shown = i;
            }
        }
        return shown;
    }

    std::unique_ptr<CopyStackController> stack;
    frmCopyStack *stackWindow = nullptr;
};

TEST_F(CopyStackWindowTest, IconClicksCycleTheSettingOneTwoOff)
{
    EXPECT_EQ(shownIcon(), 1);
    // From 1 each click moves on: 2, then 0, then back to 1; the status line shows the new icon's
    // tooltip.
    for (const int next : {2, 0, 1}) {
        QTest::mouseClick(window->pctCS[static_cast<std::size_t>(shownIcon())], Qt::LeftButton);
        EXPECT_EQ(mdlINI::Settings().value(QStringLiteral("allowcopystack")).toInt(), next);
        EXPECT_EQ(shownIcon(), next);
        EXPECT_EQ(window->lblInfo->text(), window->pctCS[static_cast<std::size_t>(next)]->toolTip());
    }
}

TEST_F(CopyStackWindowTest, QueuedValuesShowTheWindowAndIconThreeEndsThem)
{
    stack->AddCopyStackItem(1, QStringLiteral("login"), QStringLiteral("alice"));
    stack->AddCopyStackItem(1, QStringLiteral("password"), QStringLiteral("s3cret"));
    // Queued values show icon 3 whatever the setting is.
    EXPECT_EQ(shownIcon(), 3);
    ASSERT_TRUE(stackWindow->isVisible());
    // Row texts are the field names with the first letter raised; the first row is bold, the last
    // is not.
    EXPECT_EQ(stackWindow->rowTexts(), (QStringList{QStringLiteral("Login"), QStringLiteral("Password")}));
    EXPECT_TRUE(stackWindow->lblSI.first()->font().bold());
    EXPECT_FALSE(stackWindow->lblSI.last()->font().bold());
    // The stack window shows without taking focus, lets input through and stays on top.
    EXPECT_TRUE(stackWindow->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(stackWindow->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(stackWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Two rows at their preferred height plus 6 pixels.
    EXPECT_EQ(stackWindow->height(), 2 * stackWindow->lblSI0->sizeHint().height() + 6);

    // Clicking icon 3 empties the queue and hides the window; the icon returns to the setting,
    // which is unchanged.
    QTest::mouseClick(window->pctCS[3], Qt::LeftButton);
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_FALSE(stackWindow->isVisible());
    EXPECT_EQ(shownIcon(), 1);
    EXPECT_EQ(mdlINI::Settings().value(QStringLiteral("allowcopystack")).toInt(), 1);
}

TEST_F(CopyStackWindowTest, EscapeEndsTheStackBeforeAnythingElse)
{
    stack->AddCopyStackItem(1, QStringLiteral("login"), QStringLiteral("alice"));
    // Esc with values queued ends the stack alone and leaves the window shown, as ChooseCancel
    // puts the copy stack first.
    window->cmdCancel_Click();
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_FALSE(stackWindow->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// Ownership of the clipboard is an X11 matter: the end-to-end copy-stack test checks it there.
TEST_F(CopyStackWindowTest, PastedValuesAreMarkedSecretAndCanBeCleared)
{
    SystemCopyStackDesktop desktop(window.get());
    // The second argument marks the value secret, which puts the secret hint next to the text.
    desktop.putOnClipboard(QStringLiteral("s3cret"), true);
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("s3cret"));
    // clipboardHolds compares with the given text, so another text is not held.
    EXPECT_FALSE(desktop.clipboardHolds(QStringLiteral("other")));
    // Clearing empties the text, and the value put there is no longer held.
    desktop.clearClipboard();
    EXPECT_TRUE(clipboard->text().isEmpty());
    EXPECT_FALSE(desktop.clipboardHolds(QStringLiteral("s3cret")));
}

TEST_F(WindowFixture, PinSitsOnAnEdgePanelAndSwitchesSlideOut)
{
    StartupState &startup = ctx->startup;
    // Slide-out off, on a 1000 by 700 screen.
    startup.SlideOutOn = false;
    startup.ScreenWidth = 1000;
    startup.ScreenHeight = 700;
    window->Fix->Init();
    EXPECT_DOUBLE_EQ(window->Fix->opacity(), 1.0);

    window->move(100, 10);
    // At x 100 the window touches no edge, so one tick leaves the slide off and the pin hidden.
    window->tmrSlide_Timer();
    EXPECT_FALSE(mdlMain::State().WindowSlide.enabled);
    EXPECT_FALSE(window->Fix->isVisible());

    // At x -1 the window touches the left edge: the slide turns on and the pin shows as its own 49
    // by 20 tool window that takes no focus.
    window->move(-1, 10);
    window->tmrSlide_Timer();
    EXPECT_TRUE(mdlMain::State().WindowSlide.enabled);
    ASSERT_TRUE(window->Fix->isVisible());
    EXPECT_TRUE(window->Fix->isWindow());
    EXPECT_EQ(window->Fix->size(), QSize(49, 20));
    EXPECT_TRUE(window->Fix->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(window->Fix->windowFlags() & Qt::WindowType_Mask, Qt::Tool);

    // The pin follows the window's moves.
    const QPoint before = window->Fix->pos();
    // Moved 30 pixels down, the pin follows by 30 on the next tick.
    window->move(-1, 40);
    window->tmrSlide_Timer();
    EXPECT_EQ(window->Fix->pos(), before + QPoint(0, 30));

    // On: the pin turns half transparent and the window slides into its edge, where it parks
    // with 6 pixels on screen, still shown. With no database open nothing is locked there.
    mdlMain::SetMode(WindowMode::Start);
    QTest::mouseClick(window->Fix, Qt::LeftButton);
    EXPECT_TRUE(startup.SlideOutOn);
    EXPECT_EQ(mdlINI::Settings().value(QStringLiteral("SlideOut")).toInt(), 1);
    // Half transparent means an opacity of 105 out of 255.
    EXPECT_NEAR(window->Fix->opacity(), 105.0 / 255.0, 1e-9);
    const clsSlide &slide = mdlMain::State().WindowSlide;
    // At most 50 ticks for the slide to park.
    for (int tick = 0; tick < 50 && !slide.Parked; ++tick)
        window->tmrSlide_Timer();
    EXPECT_TRUE(slide.Parked);
    // Parked, the frame's right edge plus 1 is 6: six pixels stay on screen.
    EXPECT_EQ(window->frameGeometry().right() + 1, 6);
    EXPECT_EQ(mdlMain::State().Mode, WindowMode::Start);
    // No database was opened by the slide, as the last open time is still unset.
    EXPECT_FALSE(db.LastOpenTime) << "the start page was reopened to lock no database";
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());

    ASSERT_TRUE(window->Fix->isVisible());
    QTest::mouseClick(window->Fix, Qt::LeftButton);
    EXPECT_FALSE(startup.SlideOutOn);
    EXPECT_EQ(mdlINI::Settings().value(QStringLiteral("SlideOut")).toInt(), 0);
    EXPECT_DOUBLE_EQ(window->Fix->opacity(), 1.0);
    EXPECT_TRUE(window->isVisible());
    // The pin never takes focus, even after a click.
    EXPECT_NE(QApplication::focusWidget(), window->Fix);
}

// The slide samples the primary button: held, it keeps the slide's timer going (a drag may bring
// the window to an edge); the other buttons do not count.
TEST_F(WindowFixture, TheSlideSamplesThePrimaryButton)
{
    TestSupport::FakeDesktop desktop;
    StartupState &startup = ctx->startup;
    startup.ScreenWidth = 1000;
    startup.ScreenHeight = 700;
    window->move(100, 10);
    window->tmrSlide_Timer();
    // Standing still for longer than the rest the slide times: only a button keeps it ticking.
    QTest::qWait(int(clsSlide::RestSeconds * 1000) + 100);
    const struct {
        QSet<int> keys;
        bool ticking;
    } cases[] = {{{}, false}, {{1}, true}, {{2}, false}, {{4}, false}, {{1, 2}, true}};
    for (const auto &c : cases) {
        desktop.input->keysDown = c.keys;
        // Restarted before each tick, which decides whether it stops.
        window->tmrSlide.start();
        window->tmrSlide_Timer();
        EXPECT_EQ(window->tmrSlide.isActive(), c.ticking) << QList<int>(c.keys.begin(), c.keys.end()).value(0);
    }
}

// Put away at an edge where the window manager keeps it on screen, the window hides as usual.
TEST_F(WindowFixture, AnEdgePanelThatCannotParkHidesWhenPutAway)
{
    StartupState &startup = ctx->startup;
    startup.ScreenWidth = 1000;
    startup.ScreenHeight = 700;
    window->move(-1, 10);
    window->tmrSlide_Timer();
    ASSERT_TRUE(mdlMain::State().WindowSlide.enabled);
    mdlMain::HideMainWindow();
    // At an edge, hiding starts a slide instead of minimising, so the window is still visible at
    // first.
    EXPECT_TRUE(window->isVisible());
    for (int tick = 0; tick < 10 && window->isVisible() && !window->isMinimized(); ++tick) {
        window->tmrSlide_Timer();
        // Each move is undone, as a window manager that clamps windows to the screen does.
        window->move(-1, 10);
    }
    // With the slide refused the window is hidden or minimised like any other, and the pin goes.
    EXPECT_TRUE(mdlMain::State().WindowSlide.Refused);
    EXPECT_TRUE(!window->isVisible() || window->isMinimized());
    EXPECT_FALSE(window->Fix->isVisible());
}

// A question box open while the edge panel is put away keeps the window shown (minimised, the
// window would take the box along); the hide follows the answer.
TEST_F(WindowFixture, AQuestionKeepsTheEdgePanelShownUntilItIsAnswered)
{
    StartupState &startup = ctx->startup;
    startup.ScreenWidth = 1000;
    startup.ScreenHeight = 700;
    window->move(-1, 10);
    window->tmrSlide_Timer();
    ASSERT_TRUE(mdlMain::State().WindowSlide.enabled);
    QMessageBox question(QMessageBox::Question, QStringLiteral("Korvanlet"), QStringLiteral("Go on?"),
                         QMessageBox::Yes | QMessageBox::No, window.get());
    // Application-modal, so its exec() runs an event loop of its own.
    question.setWindowModality(Qt::ApplicationModal);
    int ticks = 0;
    bool shownUnderTheQuestion = false;
    // Runs inside the question's event loop: hides, lets the slide be refused, then notes whether
    // the window is still shown under the open question before answering No.
    QTimer::singleShot(0, &question, [&] {
        mdlMain::HideMainWindow();
        for (; ticks < 10 && !mdlMain::State().WindowSlide.Refused; ++ticks) {
            window->tmrSlide_Timer();
            window->move(-1, 10);
        }
        QApplication::processEvents();
        shownUnderTheQuestion = window->isVisible() && !window->isMinimized() && question.isVisible();
        question.done(QMessageBox::No);
    });
    question.exec();
    EXPECT_TRUE(mdlMain::State().WindowSlide.Refused);
    EXPECT_TRUE(shownUnderTheQuestion);
    // After the answer the delayed hide happens, within waitUntil's time.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !window->isVisible() || window->isMinimized(); }))
        << "the hide follows the answer";
}

// Put away with no tray, the window is minimised. Without a window manager that never happens: the
// window stays on the screen and in use, and at an edge it is still an edge panel. Once a window
// manager has taken it off the screen, it is not.
TEST_F(WindowFixture, AMinimiseNobodyCarriedOutLeavesTheWindowAnEdgePanel)
{
    TestSupport::FakeDesktop desktop;
    StartupState &startup = ctx->startup;
    startup.ScreenWidth = 1000;
    startup.ScreenHeight = 700;
    window->move(100, 10);
    window->tmrSlide_Timer();
    // Away from the edge, with no tray, hiding minimises.
    ASSERT_FALSE(mdlMain::State().WindowSlide.enabled);
    mdlMain::HideMainWindow();
    ASSERT_TRUE(window->isMinimized());

    // The fake desktop reports the minimised window as still viewable, so at the edge it becomes
    // an edge panel again with its pin.
    desktop.input->viewable = true;
    window->move(-1, 10);
    window->tmrSlide_Timer();
    EXPECT_TRUE(mdlMain::State().WindowSlide.enabled);
    EXPECT_TRUE(window->Fix->isVisible());

    // Once it is no longer viewable, the next tick ends the edge panel and hides the pin.
    desktop.input->viewable = false;
    window->tmrSlide_Timer();
    EXPECT_FALSE(mdlMain::State().WindowSlide.enabled);
    EXPECT_FALSE(window->Fix->isVisible());
}

TEST(frmFixPlace, InTheToolbarsEmptyStretchClearOfTheTitleBar)
{
    struct Row {
        const char *what;
        QRect frame;
        QRect client;
        int freeLeft, freeRight;
        QRect pin;
    };
    // All rectangles are global; the pin is 49 by 20 and, given room, sits 1 pixel below the
    // client top at freeLeft, as 265 and 75 in the first row.
    const Row rows[] = {
        // A title bar (its text in the middle, buttons at the sides) is left alone: the pin lies
        // in the toolbar's empty stretch below it.
        {"high title bar", {100, 50, 277, 529}, {101, 74, 275, 500}, 265, 345, {265, 75, 49, 20}},
        {"title bar of 20", {100, 50, 277, 525}, {101, 70, 275, 500}, 265, 345, {265, 71, 49, 20}},
        // Without room in the toolbar it goes above the frame, not onto the title bar.
        {"title bar, no room", {100, 50, 277, 525}, {101, 70, 275, 500}, 265, 300, {214, 30, 49, 20}},
        // No title bar: the toolbar's empty stretch, centred when the middle lies in it...
        {"no title bar, middle free", {0, 0, 600, 500}, {0, 0, 600, 500}, 200, 560, {275, 1, 49, 20}},
        // ...else as near the middle as the stretch allows.
        {"no title bar, buttons in the middle", {-1, 10, 275, 500}, {-1, 10, 275, 500}, 165, 244, {165, 11, 49, 20}},
        {"no title bar, stretch left of the middle", {0, 0, 400, 500}, {0, 0, 400, 500}, 40, 120, {71, 1, 49, 20}},
        // A stretch too narrow for it: just above the window.
        {"no room anywhere", {0, 300, 275, 500}, {0, 300, 275, 500}, 200, 240, {113, 280, 49, 20}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(frmFix::Place(row.frame, row.client, row.freeLeft, row.freeRight), row.pin) << row.what;
}

// The pin lies over no control of any panel: a click beside it reaches the toolbar.
TEST_F(WindowFixture, PinCoversNoControlInAnyMode)
{
    StartupState &startup = ctx->startup;
    startup.ScreenWidth = 1000;
    startup.ScreenHeight = 700;
    // Open at the left edge: the window stays where it is.
    mdlMain::State().WindowSlide.SlideUp();
    const WindowMode modes[] = {WindowMode::Start, WindowMode::New,  WindowMode::Lock,
                                WindowMode::Main,  WindowMode::Edit, WindowMode::Change};
    for (const int width : {275, 300, 420}) {
        window->resize(width, 560);
        for (const WindowMode mode : modes) {
            mdlMain::SetMode(mode);
            QApplication::processEvents();
            window->move(-1, 10);
            window->tmrSlide_Timer();
            ASSERT_TRUE(window->Fix->isVisible()) << mode;
            const QRect pin = window->Fix->geometry();
            // Every visible control of the window but the toolbar's own area and its non-button
            // parts must lie clear of the pin, compared in global coordinates.
            for (QWidget *control : window->findChildren<QWidget *>()) {
                // The toolbar's own area and its empty stretch are no controls; its buttons are.
                const bool toolbarPart = control == window->TB
                                         || (control->parentWidget() == window->TB
                                             && qobject_cast<QAbstractButton *>(control) == nullptr);
                // Separate windows such as the pin itself are skipped.
                if (control->isWindow() || toolbarPart || !control->isVisibleTo(window.get()))
                    continue;
                const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
                EXPECT_FALSE(onScreen.intersects(pin))
                    << mode << " width " << width << ": " << control->metaObject()->className() << " "
                    << control->objectName().toStdString();
            }
            // The pin is found where it lies; each toolbar button where it lies, and a click there
            // runs its command.
            EXPECT_EQ(QApplication::widgetAt(pin.center()), window->Fix) << mode;
            for (QAction *action : window->TB->actions()) {
                QWidget *button = window->TB->widgetForAction(action);
                if (button == nullptr || !button->isVisible() || qobject_cast<QAbstractButton *>(button) == nullptr)
                    continue;
                const QPoint centre = button->mapToGlobal(button->rect().center());
                EXPECT_EQ(QApplication::widgetAt(centre), button) << mode << " " << action->objectName().toStdString();
            }
        }
    }
    QToolButton *copy = nullptr;
    for (QAction *action : window->TB->actions())
        if (action->objectName() == QStringLiteral("TB_Copy"))
            copy = qobject_cast<QToolButton *>(window->TB->widgetForAction(action));
    ASSERT_NE(copy, nullptr);
    // Copy is enabled so its click can be counted.
    window->setToolbarButtonEnabled(ToolbarButton::Copy, true);
    QSignalSpy clicked(copy, &QToolButton::clicked);
    // A point 2 pixels below the button's top edge must reach the button, and a click there runs
    // it.
    QWidget *target = QApplication::widgetAt(copy->mapToGlobal(QPoint(copy->width() / 2, 2)));
    ASSERT_EQ(target, copy);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(copy->width() / 2, 2));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(MainFormsCopyStack, TheLoadedWindowComesWithAnEmptyCopyStack)
{
    // The context outlives the inner scope, so the forms are destroyed while it still exists.
    AppContextGuard ctx;
    {
        MainForms forms;
        forms.LoadMainWindow();
        CopyStackService *stack = mdlMain::CopyStack();
        ASSERT_NE(stack, nullptr);
        EXPECT_TRUE(stack->isEmpty());
        stack->AddCopyStackItem(1, QStringLiteral("Login"), QStringLiteral("alice"));
        // One queued value shows icon 3.
        EXPECT_FALSE(forms.window()->pctCS[3]->isHidden());
        forms.UnloadAllForms();
        // Unloading removes the copy stack the loaded window brought.
        EXPECT_EQ(mdlMain::CopyStack(), nullptr);
    }
}

// The loaded window's records view and record editor are registered with the rest of its side and
// go with it, so nothing is left pointing at an unloaded window.
TEST(MainFormsWindowSide, TheLoadedWindowRegistersItsRecordsViewAndEditorUntilItUnloads)
{
    AppContextGuard ctx;
    MainForms forms;
    forms.LoadMainWindow();
    frmMain *window = forms.window();
    ASSERT_NE(window, nullptr);
    // While loaded, the records view and the template editor are the window's own controls; after
    // unload neither is left set.
    EXPECT_EQ(RecordsView::control(), window->text);
    EXPECT_EQ(mdlTemplates::Editor(), window->txtEdit);
    forms.UnloadAllForms();
    EXPECT_EQ(RecordsView::host(), nullptr);
    EXPECT_EQ(mdlTemplates::Editor(), nullptr);
}

// Starting an edit ends a copy stack in progress: its queued values belong to the records view.
TEST(MainFormsCopyStack, StartingAnEditEmptiesTheCopyStack)
{
    AppContextGuard ctx;
    MainForms forms;
    forms.LoadMainWindow();
    CopyStackService *stack = mdlMain::CopyStack();
    ASSERT_NE(stack, nullptr);
    stack->AddCopyStackItem(1, QStringLiteral("Login"), QStringLiteral("alice"));
    ASSERT_FALSE(stack->isEmpty());
    // Starting an edit empties the stack of its queued value.
    mdlMain::BeginEdit(QString());
    EXPECT_TRUE(stack->isEmpty());
    forms.UnloadAllForms();
}

} // namespace

namespace {

// The info bar tells the copy-stack state by its picture: off, a click adds a value, a click adds
// the whole record, values queued.
TEST_F(WindowFixture, EachCopyStackIconHasAPictureOfItsOwn)
{
    // Each picture must exist and differ from every later one; starting j at i + 1 compares each
    // pair once.
    for (int i = 0; i < 4; ++i) {
        const QImage one = window->pctCS[static_cast<std::size_t>(i)]->pixmap().toImage();
        ASSERT_FALSE(one.isNull());
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(one, window->pctCS[static_cast<std::size_t>(j)]->pixmap().toImage()) << i << " and " << j;
    }
}

} // namespace
