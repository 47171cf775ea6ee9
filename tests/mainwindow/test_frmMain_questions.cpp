#include "app/AppContext.h"
#include "app/frmCmd.h"
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_lifecycle.h"
#include "common/FakeDesktop.h"
#include "common/MainWindowSide.h"
#include "common/OpenDatabaseFile.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/VbDate.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace
