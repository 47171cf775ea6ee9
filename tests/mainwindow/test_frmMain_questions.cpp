#include "app/AppContext.h"
#include "app/frmCmd.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_timers.h"
#include "app/mdlMain_lifecycle.h"
#include "common/FakeDesktop.h"
#include "common/MainWindowSide.h"
#include "common/OpenDatabaseFile.h"
#include "common/TestSupport.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/VbDate.h"
#include "foundation/api_dialogs.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_menus.h"
#include "platform/ShellLauncher.h"
#include "tools/frmBackup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QString Password = QStringLiteral("Blue-Kettle 47 Orchard!");

// The real main window at the left screen edge (an edge panel) over an open database.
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
        window = std::make_unique<frmMain>();
        window->Form_Load();
        side.emplace(TestSupport::MainWindowSide(*window));
        window->resize(300, 560);
        window->show();
        QApplication::setActiveWindow(window.get());
        path = dir.filePath(QStringLiteral("notes.dat"));
        db.list.Records = {QStringLiteral("Bank\t") + VbDate::DateToStamp(45306.25)};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, Password, false, true).path, path);
        db.ResetDatabaseState();
        mdlMain::OpenDatabase(path, Password, true);
        ASSERT_EQ(state.Mode, WindowMode::Main);
    }
    void TearDown() override
    {
        side.reset();
        window.reset();
    }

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
    std::unique_ptr<frmMain> window;
    std::optional<WindowSideGuard> side;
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
        QTest::keyClick(window.get(), Qt::Key_Escape);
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

// Every dialog and box the program shows belongs to the main window: a child window of it, which
// the window manager keeps in front of it, and above other windows as the main window is; a box
// and a file chooser, which wait for their answer, are modal to it. The chooser of a program for a
// link that no program opened has a short title, and the box before it speaks of a link.
TEST_F(WindowQuestions, EveryDialogBelongsToTheMainWindowAndStaysInFrontOfIt)
{
    struct Shown {
        QString kind;
        QString title;
        QString text;
        bool child = false;
        bool modal = false;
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

    // Each dialog that shows is looked at and closed: a box by its first button (OK), any other
    // dialog by Cancel.
    QList<Shown> shown;
    QList<QWidget *> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (dialog == nullptr || !dialog->isVisible() || seen.contains(dialog))
                continue;
            seen.append(dialog);
            auto *box = qobject_cast<QMessageBox *>(dialog);
            shown.append({QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle(),
                          box != nullptr ? box->text() : QString(), dialog->parentWidget() == window.get(),
                          dialog->windowModality() != Qt::NonModal,
                          dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
            if (box != nullptr)
                box->buttons().constFirst()->click();
            else
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
    });
    watch.start(10);

    struct Row {
        const char *what;
        std::function<void()> open;
        QStringList kinds;
        // Whether the dialog waits for its answer, modal to the main window.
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
        {"the about box", [this] { window->Menus->mnuAbout->trigger(); }, {"frmAbout"}, false, {}, {}},
        {"the backup dialog", [] { mdlMain::ShowBackupDialog(); }, {"frmBackup"}, false, {}, {}},
    };
    int reached = 0;
    int modalChecked = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        shown.clear();
        row.open();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return shown.size() == row.kinds.size(); }));
        for (qsizetype i = 0; i < row.kinds.size(); ++i) {
            const Shown &dialog = shown.at(i);
            EXPECT_EQ(dialog.kind, row.kinds.at(i));
            EXPECT_TRUE(dialog.child) << dialog.kind.toStdString();
            if (row.modal) {
                EXPECT_TRUE(dialog.modal) << dialog.kind.toStdString();
                ++modalChecked;
            }
            EXPECT_TRUE(dialog.onTop) << dialog.kind.toStdString();
            ++reached;
        }
        if (!row.text.isEmpty()) {
            EXPECT_EQ(shown.first().text, row.text);
            EXPECT_EQ(shown.last().title, row.title);
        }
        QApplication::processEvents();
    }
    EXPECT_EQ(reached, 6);
    EXPECT_EQ(modalChecked, 4);
}

} // namespace
