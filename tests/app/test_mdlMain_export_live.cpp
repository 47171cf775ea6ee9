/*
 * Runs one export against the real desktop state, with message boxes routed to a recording
 * presenter. It is skipped unless the platform is X11 and STANDIN_OUT names the file the editor
 * writes. It checks that no box is shown, that the clipboard is given back as soon as the export
 * returns, and that the written file holds exactly the clipboard form of the export.
 */
#include "app/mdlMain_export.h"
#include "foundation/api_desktop.h"
#include "foundation/clsClipBoard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <common/TestSupport.h>
#include <gtest/gtest.h>

namespace {

// Runs under X11 with a window manager, with KORVANLET_TEXT_EDITOR naming a stand-in editor that
// writes what it received to STANDIN_OUT (tests/e2e/test_export_editor.sh).
TEST(ExportLive, EditorReceivesExactlyTheExportAndTheClipboardComesBack)
{
    const QString out = qEnvironmentVariable("STANDIN_OUT");
    if (QGuiApplication::platformName() != QLatin1String("xcb") || out.isEmpty())
        GTEST_SKIP() << "needs X11 and the stand-in editor";
    auto state = api::DesktopState::createReal();
    auto boxes = std::make_unique<FakeMessageBoxPresenter>();
    FakeMessageBoxPresenter *shown = boxes.get();
    state->messageBoxes = std::move(boxes);
    // The scope installs this desktop state for the rest of the test.
    api::ScopedDesktopState scope(std::move(state));

    QGuiApplication::clipboard()->setText(QStringLiteral("previous text"));
    const QString text = QStringLiteral("First record\r\nPassword: apple\r\n\r\n--------------------\r\n\r\nSecond");
    mdlMain::ExportToNotepad(text);
    EXPECT_TRUE(shown->shown.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("previous text"));
    // Waits up to 20 seconds for the editor to write its file.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(out); }, 20000));
    EXPECT_EQ(QString::fromUtf8(TestSupport::readAll(out)), clsClipBoard::toClipboardText(text));
}

} // namespace
