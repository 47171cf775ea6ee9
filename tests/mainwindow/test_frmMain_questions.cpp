#include "app/AppContext.h"
#include "app/frmCmd.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_timers.h"
#include "app/mdlMain_lifecycle.h"
#include "common/FakeDesktop.h"
#include "common/ModalAnswer.h"
#include "common/OpenDatabaseFile.h"
#include "common/TestSupport.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/VbDate.h"
#include "foundation/api_dialogs.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/MainForms.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_editor.h"
#include "mainwindow/frmMain_menus.h"
#include "platform/ShellLauncher.h"
#include "tools/frmBackup.h"
#include "tools/frmDate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QString Password = QStringLiteral("Blue-Kettle 47 Orchard!");

// The program's forms with the real main window at the left screen edge (an edge panel) over an
// open database.
class WindowQuestions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::MakeRepeatable(db);
        state.clock = [] { return 0.0; };
        mdlMain::Lifecycle().pause = [](int) {};
        mdlLocalize::LoadLanguage(0);
        ctx->startup.ScreenWidth = 1000;
        ctx->startup.ScreenHeight = 700;
        forms.LoadMainWindow();
        window = forms.window();
        ASSERT_NE(window, nullptr);
        window->resize(300, 560);
        window->show();
        QApplication::setActiveWindow(window);
        path = dir.filePath(QStringLiteral("notes.dat"));
        db.list.Records = {QStringLiteral("Bank\t") + VbDate::DateToStamp(45306.25)};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, Password, false, true).path, path);
        db.ResetDatabaseState();
        mdlMain::OpenDatabase(path, Password, true);
        ASSERT_EQ(state.Mode, WindowMode::Main);
    }
    void TearDown() override { forms.UnloadAllForms(); }

    // A record added whose save fails: the file's place is taken by a folder.
    void addUnwritableRecord()
    {
        db.list.Records.append(unsaved);
        db.list.Modified = true;
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkdir(path));
    }

    // Ticks the slide until the window has parked at its edge.
    void parkWindow()
    {
        const clsSlide &slide = state.WindowSlide;
        for (int tick = 0; tick < 200 && !slide.Parked; ++tick)
            window->tmrSlide_Timer();
        EXPECT_TRUE(slide.Parked);
    }

    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    MainState &state = ctx->main;
    DatabaseState &db = ctx->database;
    QTemporaryDir dir;
    QString path;
    const QString unsaved = QStringLiteral("Unsaved\t") + VbDate::DateToStamp(45307.5);
    MainForms forms;
    frmMain *window = nullptr;
};

// Escape puts the edge panel away and locks; the changes cannot be written, so the user is asked
// once whether to lose them, whatever else wants the database to go meanwhile, and No keeps them.
TEST_F(WindowQuestions, OneEscapeAsksOnceAndNoKeepsTheRecords)
{
    struct Row {
        const char *what;
        std::function<void()> whileAsked;
        std::function<void()> afterwards;
    };
    ProgramCommands otherCopy;
    const Row rows[] = {
        {"the slide parks while the user is asked", [this] { parkWindow(); }, [] {}},
        {"the slide parks after the answer", [] {}, [this] { parkWindow(); }},
        {"another copy opens the database while the user is asked",
         [this, &otherCopy] { otherCopy.OpenDatabase(path); }, [] {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        window->move(-1, 10);
        window->tmrSlide_Timer();
        ASSERT_TRUE(state.WindowSlide.enabled);
        addUnwritableRecord();
        desktop.boxes->shown.clear();
        desktop.boxes->fallbackAnswer = MessageBoxAnswer::No;
        // What happens meanwhile happens once, while the first box is up.
        desktop.boxes->whileShown = [&row, asked = false]() mutable {
            if (!std::exchange(asked, true))
                row.whileAsked();
        };

        window->setFocus();
        QTest::keyClick(window, Qt::Key_Escape);
        desktop.boxes->whileShown = nullptr;
        row.afterwards();

        EXPECT_EQ(desktop.boxes->shown.size(), 1);
        EXPECT_EQ(state.Mode, WindowMode::Main);
        EXPECT_EQ(db.DatabasePath, path);
        EXPECT_TRUE(db.list.Records.contains(unsaved));
        EXPECT_TRUE(db.list.Modified);

        // The next case starts from a database that saves again, shown out of its edge.
        ASSERT_TRUE(QDir().rmdir(path));
        db.list.Records.removeAll(unsaved);
        ASSERT_EQ(Database::WriteDatabase().result, Database::SaveResult::Saved);
        mdlMain::ShowMainWindow(true);
    }
}

// The idle lock closes the backup dialog, which shows the settings of the database that goes.
TEST_F(WindowQuestions, TheIdleLockClosesTheBackupDialog)
{
    SettingsDictionary &settings = mdlINI::Settings();
    settings.set(QStringLiteral("LockNoActivity"), 1);
    settings.set(QStringLiteral("lockaftertime"), 0);
    settings.set(QStringLiteral("HideWhenLock"), 0);
    double now = 1000;
    ctx->timers.bootClock = [&now] { return now; };
    mdlMain::tmrAct_Timer();
    mdlMain::ShowBackupDialog();
    const QPointer<frmBackup> dialog = ctx->backup.dialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());

    now += 61;
    mdlMain::tmrAct_Timer();
    ASSERT_EQ(state.Mode, WindowMode::Lock);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

// Follows whether a modal window blocks the input of the window it watches.
class BlockWatch : public QObject {
public:
    bool blocked = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)
            blocked = event->type() == QEvent::WindowBlocked;
        return QObject::eventFilter(watched, event);
    }
};

// Every dialog and box the program shows belongs to the main window: a child window of it, which
// the window manager keeps in front of it, and above other windows as the main window is. Each is
// modal to it, so that the main window takes no input while it is open, except the settings, which
// leave the main window usable beside them, and the date dialog, which goes as soon as the user
// turns to the main window. The chooser of a program for a link that no program opened has a
// short title, and the box before it speaks of a link.
TEST_F(WindowQuestions, EveryDialogBelongsToTheMainWindowAndStaysInFrontOfIt)
{
    struct Shown {
        QString kind;
        QString title;
        QString text;
        bool child = false;
        bool modal = false;
        bool blocksWindow = false;
        bool onTop = false;
    };
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    // The desktop's opener ends with an error, as one that finds no browser does.
    const QString bin = home.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(TestSupport::writeAll(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\nexit 3\n"));
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const TestSupport::ScopedEnvironment path("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    const api::ScopedDesktopState real(api::DesktopState::createReal());
    mdlMain::ShowMainWindow(false);
    ASSERT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    BlockWatch mainWindow;
    window->windowHandle()->installEventFilter(&mainWindow);

    // Each dialog that shows is looked at and closed: a box by its first button (OK), any other
    // dialog by Cancel, the date dialog by closing it.
    QList<Shown> shown;
    const TestSupport::ModalAnswer answerer(
        [&](QWidget &widget, int tries) {
            auto *box = qobject_cast<QMessageBox *>(&widget);
            if (tries == 0)
                shown.append({QString::fromLatin1(widget.metaObject()->className()), widget.windowTitle(),
                              box != nullptr ? box->text() : QString(), widget.parentWidget() == window,
                              widget.windowModality() != Qt::NonModal, mainWindow.blocked,
                              widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
            if (box != nullptr)
                box->buttons().constFirst()->click();
            else
                QMetaObject::invokeMethod(&widget, qobject_cast<QDialog *>(&widget) != nullptr ? "reject" : "close",
                                          Qt::QueuedConnection);
        },
        5000,
        [] {
            QList<QWidget *> open;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if ((qobject_cast<QDialog *>(widget) != nullptr || qobject_cast<frmDate *>(widget) != nullptr)
                    && widget->isVisible())
                    open.append(widget);
            }
            return open;
        });

    struct Row {
        const char *what;
        std::function<void()> open;
        QStringList kinds;
        // Whether the main window takes no input while the dialog is open.
        bool modal;
        // For the link: the box's text and the chooser's title.
        QString text;
        QString title;
    };
    const Row rows[] = {
        {"an error box", [] { (void)api::ReportError(nullptr, QStringLiteral("Something failed")); }, {"QMessageBox"}, true, {}, {}},
        {"the chooser of a database to open", [] { mdlMain::OpenDatabaseDialog(); }, {"QFileDialog"}, true, {}, {}},
        {"a link that no program opened",
         [] { EXPECT_TRUE(api::ShellOpen(QStringLiteral("https://example.org/page")).isEmpty()); },
         {"QMessageBox", "QFileDialog"},
         true,
         mdlLocalize::Translate(Msg::NoProgramForLink),
         mdlLocalize::Translate(Msg::OpenWithTitle)},
        {"the about box", [this] { window->Menus->mnuAbout->trigger(); }, {"frmAbout"}, true, {}, {}},
        {"the backup dialog", [] { mdlMain::ShowBackupDialog(); }, {"frmBackup"}, true, {}, {}},
        {"the quick PIN from the menu", [this] { window->Menus->mnuQuickPin->trigger(); }, {"frmPin"}, true, {}, {}},
        {"the settings", [this] { window->Menus->mnuSettings->trigger(); }, {"frmSetting"}, false, {}, {}},
        {"the date dialog", [this] { window->Editor->ShowDatePicker(); }, {"frmDate"}, false, {}, {}},
        {"the quick PIN from the lock panel",
         [this] {
             mdlMain::LockDatabase(false, false);
             ASSERT_EQ(state.Mode, WindowMode::Lock);
             QTest::mouseClick(window->imgPin, Qt::LeftButton);
         },
         {"frmPin"},
         true,
         {},
         {}},
    };
    int reached = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        shown.clear();
        row.open();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return shown.size() == row.kinds.size(); }));
        for (qsizetype i = 0; i < row.kinds.size(); ++i) {
            const Shown &dialog = shown.at(i);
            SCOPED_TRACE(dialog.kind.toStdString());
            EXPECT_EQ(dialog.kind, row.kinds.at(i));
            EXPECT_TRUE(dialog.child);
            EXPECT_EQ(dialog.modal, row.modal);
            EXPECT_EQ(dialog.blocksWindow, row.modal);
            EXPECT_TRUE(dialog.onTop);
            ++reached;
        }
        if (!row.text.isEmpty()) {
            EXPECT_EQ(shown.first().text, row.text);
            EXPECT_EQ(shown.last().title, row.title);
        }
        // Closed, the dialog leaves the main window free.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !mainWindow.blocked; }));
    }
    EXPECT_EQ(reached, 10);
}

} // namespace
