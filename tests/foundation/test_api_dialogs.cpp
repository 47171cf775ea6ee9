/*
 * Tests the dialog and shell helpers in api: AskQuestion, ReportError, ShellOpen and SelectFile.
 * Most tests swap in a FakeDesktop whose boxes, shell and file-dialog parts record what they were
 * asked and hand back queued answers; RecordingShellHooks records each change of the slide timer.
 * Tests marked QtMessageBoxPresenter or QtFileDialogPresenter install the real desktop state
 * instead, and use ModalAnswer to act on the modal widget once it opens. The ShellOpen fixture
 * loads a language in SetUp and unloads it in TearDown. The last test checks that ModalAnswer
 * itself fails and closes a dialog that ignores its answer.
 */
#include "common/FakeDesktop.h"
#include "common/ModalAnswer.h"
#include "common/TestSupport.h"
#include "foundation/api_dialogs.h"
#include "foundation/mdlLocalize.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using TestSupport::FakeDesktop;
using TestSupport::RecordingShellHooks;

// One row of the AskQuestion table: the call's flags, what the fake box answers, the value
// AskQuestion must return and whether a box must appear at all.
struct AskCase {
    const char *name;
    bool silent;
    bool skipWithShift;
    bool shiftHeld;
    bool threeButtons;
    int answer; // what the user clicks, when a box is shown
    int expected;
    bool boxShown;
};

// Runs AskQuestion once for each AskCase given to INSTANTIATE_TEST_SUITE_P below.
class AskQuestionTable : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskQuestionTable, ReturnsTheAnswerAndHoldsTheSlideTimer)
{
    const AskCase &c = GetParam();
    FakeDesktop desktop;
    RecordingShellHooks hooks;
    // Key 16 is put in the fake's keys-down set only for rows that model a held key.
    if (c.shiftHeld)
        desktop.input->keysDown.insert(16);
    desktop.boxes->answers = {c.answer};
    QList<bool> timerWhileShown;
    // Captures the slide timer record at the moment the box is up, to prove it was switched off
    // before showing.
    desktop.boxes->whileShown = [&] { timerWhileShown = hooks.slideTimer; };

    const int result = api::AskQuestion(QStringLiteral("Delete it?"), QStringLiteral("Title"), c.skipWithShift,
                                        c.silent, c.threeButtons);

    EXPECT_EQ(result, c.expected);
    // Rows that show no box must also leave the slide timer untouched.
    if (!c.boxShown) {
        EXPECT_TRUE(desktop.boxes->shown.isEmpty());
        EXPECT_TRUE(hooks.slideTimer.isEmpty());
        return;
    }
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown[0].text, QStringLiteral("Delete it?"));
    EXPECT_EQ(desktop.boxes->shown[0].caption, QStringLiteral("Title"));
    // The style passed to the box differs only by the three-button flag.
    EXPECT_EQ(desktop.boxes->shown[0].style, c.threeButtons ? 4131 : 4132);
    EXPECT_EQ(timerWhileShown, QList<bool>{false});
    // The timer goes off before the box and back on after it, in that order, with no other change.
    EXPECT_EQ(hooks.slideTimer, (QList<bool>{false, true}));
}

// Silent rows return -1 with no box, and so does skip-with-shift when the key is held. With two
// buttons, answer 6 maps to 1 and 7 to 0. With three buttons the clicked answer (6, 7 or 2) is
// returned as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, AskQuestionTable,
    ::testing::Values(AskCase{"SilentWithoutSkip", true, false, false, false, 6, -1, false},
                      AskCase{"SilentThreeButtons", true, false, false, true, 6, -1, false},
                      AskCase{"ShiftSkips", false, true, true, false, 7, -1, false},
                      AskCase{"SkipWithoutShiftAsks", false, true, false, false, 7, 0, true},
                      AskCase{"ShiftWithoutSkipAsks", false, false, true, false, 6, 1, true},
                      AskCase{"TwoButtonsYes", false, false, false, false, 6, 1, true},
                      AskCase{"TwoButtonsNo", false, false, false, false, 7, 0, true},
                      AskCase{"ThreeButtonsYes", false, false, false, true, 6, 6, true},
                      AskCase{"ThreeButtonsNo", false, false, false, true, 7, 7, true},
                      AskCase{"ThreeButtonsCancel", false, false, false, true, 2, 2, true}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty caption is replaced by the application display name.
TEST(AskQuestion, EmptyTitleIsTheProgramTitle)
{
    FakeDesktop desktop;
    QApplication::setApplicationDisplayName(QStringLiteral("Korvanlet"));
    (void)api::AskQuestion(QStringLiteral("Sure?"));
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown[0].caption, QStringLiteral("Korvanlet"));
}

// Given an error with a non-zero number, ReportError shows one box, returns true and writes the
// clicked answer through the pointer.
TEST(ReportError, ComposesTheReportFromTheError)
{
    FakeDesktop desktop;
    const api::ErrorInfo error{53, QStringLiteral("File not found"), QStringLiteral("mdlDatabase")};
    desktop.boxes->answers = {4};
    int answer = 0;

    EXPECT_TRUE(api::ReportError(&error, QStringLiteral("Cannot open"), true, 5, &answer, QStringLiteral("Backup")));

    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    // The text joins the message, the error's description and its module and number, separated by
    // carriage returns.
    EXPECT_EQ(desktop.boxes->shown[0].text,
              QStringLiteral("Cannot open\r\rFile not found\r\rModule: mdlDatabase\rError 53"));
    EXPECT_EQ(desktop.boxes->shown[0].caption, QStringLiteral("Backup - Error"));
    // With an error, 16 is added to the caller's button style.
    EXPECT_EQ(desktop.boxes->shown[0].style, 5 + 16);
    EXPECT_EQ(answer, 4);
}

// A null error still shows the message, with style 48 whatever style the caller passed (0 here).
TEST(ReportError, WithoutAnErrorShowsTheMessageWithTheExclamationIcon)
{
    FakeDesktop desktop;
    QApplication::setApplicationDisplayName(QStringLiteral("Korvanlet"));
    desktop.boxes->answers = {1};
    int answer = 0;

    EXPECT_TRUE(api::ReportError(nullptr, QStringLiteral("CryptoAPI Error: 7"), false, 0, &answer));

    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown[0].text, QStringLiteral("CryptoAPI Error: 7"));
    EXPECT_EQ(desktop.boxes->shown[0].caption, QStringLiteral("Korvanlet - Error"));
    EXPECT_EQ(desktop.boxes->shown[0].style, 48);
    EXPECT_EQ(answer, 1);
}

// Error number 0 means no error: nothing is shown, false is returned and the answer variable keeps
// its old value.
TEST(ReportError, ErrorNumberZeroShowsNothingAndKeepsTheAnswer)
{
    FakeDesktop desktop;
    const api::ErrorInfo noError{0, QStringLiteral("ignored"), QStringLiteral("x")};
    int answer = 77;
    EXPECT_FALSE(api::ReportError(&noError, QStringLiteral("message"), true, 0, &answer));
    EXPECT_TRUE(desktop.boxes->shown.isEmpty());
    EXPECT_EQ(answer, 77);
}

// Uses the real Qt message box. The ModalAnswer callback reads the box's settings and clicks
// Cancel, which AskQuestion returns as 2.
TEST(QtMessageBoxPresenter, ShowsTheQuestionAndReturnsTheClickedAnswer)
{
    RecordingShellHooks hooks;
    api::ScopedDesktopState real(api::DesktopState::createReal());
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool onTop = false;
    const TestSupport::ModalAnswer answerer([&](QWidget &modal, int) {
        auto *box = qobject_cast<QMessageBox *>(&modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        buttonCount = int(box->buttons().size());
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::Cancel)->click();
    });

    const int answer = api::AskQuestion(QStringLiteral("Save?\rReally?"), QStringLiteral("Q"), false, false, true);

    EXPECT_EQ(answer, 2);
    // Carriage returns in the question become newlines for Qt.
    EXPECT_EQ(text, QStringLiteral("Save?\nReally?"));
    EXPECT_EQ(caption, QStringLiteral("Q"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttonCount, 3);
    // The box is shown with the stay-on-top flag.
    EXPECT_TRUE(onTop);
    EXPECT_EQ(hooks.slideTimer, (QList<bool>{false, true}));
}

// A box with a short text is still wide enough for its title on the window manager's frame.
TEST(QtMessageBoxPresenter, ABoxIsAsWideAsItsTitleNeeds)
{
    // Closes the box without a button and checks that its width is greater than the title's width
    // in the system title font.
    RecordingShellHooks hooks;
    api::ScopedDesktopState real(api::DesktopState::createReal());
    QString title;
    int width = 0;
    const TestSupport::ModalAnswer answerer([&](QWidget &modal, int) {
        title = modal.windowTitle();
        width = modal.width();
        modal.close();
    });
    static_cast<void>(api::ReportError(nullptr, QStringLiteral("No."), false, 0, nullptr,
                                       QStringLiteral("Korvanlet while writing the settings file")));
    ASSERT_TRUE(title.endsWith(QStringLiteral(" - Error"))) << title.toStdString();
    EXPECT_GT(width, QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont)).horizontalAdvance(title));
}

// A lone \r and \r\n both become a single \n, so "\r\r" gives an empty line between a and b.
TEST(QtMessageBoxPresenter, DisplayTextBreaksLinesAtEveryKindOfLineEnd)
{
    EXPECT_EQ(QtMessageBoxPresenter::displayText(QStringLiteral("a\r\rb\r\nc")), QStringLiteral("a\n\nb\nc"));
}

// Each test gets a fresh fake desktop and a temporary folder holding one existing file, notes.txt,
// and runs with language 1 loaded.
class ShellOpenTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    QTemporaryDir dir;
    QString file;

    void SetUp() override
    {
        mdlLocalize::LoadLanguage(1);
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("notes.txt"));
        ASSERT_TRUE(TestSupport::writeAll(file, "x"));
    }
    // No language loaded, as before.
    void TearDown() override { mdlLocalize::LoadLanguageFile(QString(), 0); }
};

TEST_F(ShellOpenTest, MissingFileReturnsTheTextAndOpensNothing)
{
    const QString text = api::ShellOpen(dir.filePath(QStringLiteral("missing.txt")));
    // With language 1 loaded, a missing file returns a text with a trailing space, and the shell,
    // the program chooser and the box are all left unused.
    EXPECT_EQ(text, QStringLiteral("Ошибка: Файл не найден. Путь или имя файла указаны неправильно! "));
    EXPECT_TRUE(desktop.shell->opened.isEmpty());
    EXPECT_TRUE(desktop.shell->chooserTargets.isEmpty());
    EXPECT_TRUE(desktop.boxes->shown.isEmpty());
}

TEST_F(ShellOpenTest, TextsFollowTheChosenLanguage)
{
    mdlLocalize::LoadLanguage(0);
    EXPECT_EQ(api::ShellOpen(dir.filePath(QStringLiteral("missing.txt"))),
              QStringLiteral("Error: File not found. The path or file name is wrong! "));
    // Under language 0 the unknown-format text has two spaces after the colon.
    EXPECT_EQ(api::ShellOpen(QStringLiteral("javascript:alert(1)")), QStringLiteral("Error:  Unknown file format!"));
    // When the shell cannot open an existing file, ShellOpen returns an empty string and instead
    // shows one box in the loaded language.
    desktop.shell->openSucceeds = false;
    EXPECT_EQ(api::ShellOpen(file), QString());
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown[0].text, QStringLiteral("The system does not know what kind of file this is or how "
                                                           "to open it. Choose a program from the list or press Cancel."));
}

TEST_F(ShellOpenTest, MissingFolderReturnsThePathText)
{
    const QString text = api::ShellOpen(dir.filePath(QStringLiteral("nofolder/missing.txt")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка: Путь не найден.")));
    // The missing-path text ends with a double quote.
    EXPECT_TRUE(text.endsWith(QLatin1Char('"')));
    EXPECT_TRUE(desktop.shell->opened.isEmpty());
}

TEST_F(ShellOpenTest, OpensExistingFilesFoldersAndWebAddresses)
{
    const struct {
        QString target;
        QUrl expected;
    } cases[] = {
        {file, QUrl::fromLocalFile(file)},
        {QStringLiteral("  ") + dir.path() + QStringLiteral("  "), QUrl::fromLocalFile(dir.path())},
        {QStringLiteral("https://example.org/a?b=1"), QUrl(QStringLiteral("https://example.org/a?b=1"))},
        {QStringLiteral("HTTP://example.org/"), QUrl(QStringLiteral("http://example.org/"))},
        {QStringLiteral("www.example.org"), QUrl(QStringLiteral("http://www.example.org"))},
        {QStringLiteral("mailto:someone@example.org"), QUrl(QStringLiteral("mailto:someone@example.org"))},
    };
    for (const auto &c : cases) {
        desktop.shell->opened.clear();
        EXPECT_EQ(api::ShellOpen(c.target), QString()) << c.target.toStdString();
        EXPECT_EQ(desktop.shell->opened, QList<QUrl>{c.expected}) << c.target.toStdString();
    }
}

TEST_F(ShellOpenTest, FileAddressOfAnExistingLocalFileKeepsItsAnchor)
{
    QUrl url = QUrl::fromLocalFile(file);
    // A localhost host on a file address is accepted; the URL handed on has no host but keeps its
    // fragment.
    url.setHost(QStringLiteral("localhost"));
    url.setFragment(QStringLiteral("topic"));
    EXPECT_EQ(api::ShellOpen(url.toString()), QString());
    QUrl expected = QUrl::fromLocalFile(file);
    expected.setFragment(QStringLiteral("topic"));
    EXPECT_EQ(desktop.shell->opened, QList<QUrl>{expected});
}

// Other schemes and a file address on another host give the unknown-format text, and a file
// address to a missing local file gives the not-found text. None of them is opened or started.
TEST_F(ShellOpenTest, OtherKindsOfAddressReachNoHandler)
{
    const QString refused[] = {
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("smb://server/share"),
        QStringLiteral("file://otherhost/etc/passwd"),
        QStringLiteral("x-scheme-handler:run"),
    };
    for (const QString &target : refused) {
        EXPECT_EQ(api::ShellOpen(target), QStringLiteral("Ошибка:  Неизвестный формат файла!")) << target.toStdString();
    }
    EXPECT_EQ(api::ShellOpen(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.txt"))).toString()),
              QStringLiteral("Ошибка: Файл не найден. Путь или имя файла указаны неправильно! "));
    EXPECT_TRUE(desktop.shell->opened.isEmpty());
    EXPECT_TRUE(desktop.shell->started.isEmpty());
}

// The box that says no program takes the file offers OK (choose one) and Cancel, as its words do.
TEST_F(ShellOpenTest, WithoutAnAssociatedProgramOffersOneAndPassesThePathAsAnArgument)
{
    desktop.shell->openSucceeds = false;
    desktop.shell->chosenProgram = QStringLiteral("/usr/bin/editor");
    desktop.boxes->answers = {MessageBoxAnswer::Ok};
    // The file name holds shell characters. The started program must get the whole path as its one
    // argument.
    const QString tricky = dir.filePath(QStringLiteral("a; rm -rf x $(y).txt"));
    ASSERT_TRUE(TestSupport::writeAll(tricky, "x"));

    const QString text = api::ShellOpen(tricky);

    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_TRUE(desktop.boxes->shown[0].text.endsWith(QStringLiteral("Выберите программу из списка или нажмите Отмена.")));
    // Only the low three style bits are compared, which hold the button set.
    EXPECT_EQ(desktop.boxes->shown[0].style & 7, MessageBoxStyle::OkCancel);
    EXPECT_EQ(text, QString()) << "the box has told the user; nothing is left to report";
    EXPECT_EQ(desktop.shell->chooserTargets, QStringList{tricky});
    ASSERT_EQ(desktop.shell->started.size(), 1);
    EXPECT_EQ(desktop.shell->started[0].program, QStringLiteral("/usr/bin/editor"));
    EXPECT_EQ(desktop.shell->started[0].arguments, QStringList{tricky});
}

// A failed web address open with Cancel in the box returns empty and never reaches the chooser.
TEST_F(ShellOpenTest, CancelInTheBoxStopsBeforeTheProgramChoice)
{
    desktop.shell->openSucceeds = false;
    desktop.shell->chosenProgram = QStringLiteral("/usr/bin/editor");
    desktop.boxes->answers = {MessageBoxAnswer::Cancel};
    EXPECT_EQ(api::ShellOpen(QStringLiteral("https://example.org/page")), QString());
    EXPECT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_TRUE(desktop.shell->chooserTargets.isEmpty());
    EXPECT_TRUE(desktop.shell->started.isEmpty());
}

// No chosenProgram is set, so the chooser is reached but yields nothing to start.
TEST_F(ShellOpenTest, CancelledProgramChoiceStartsNothing)
{
    desktop.shell->openSucceeds = false;
    desktop.boxes->answers = {MessageBoxAnswer::Ok};
    EXPECT_EQ(api::ShellOpen(file), QString());
    EXPECT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.shell->chooserTargets.size(), 1);
    EXPECT_TRUE(desktop.shell->started.isEmpty());
}

// The desktop's opener starts, then ends: with an error (no program takes the address, or the
// program failed) the same box comes up as when nothing takes the address at once.
TEST_F(ShellOpenTest, AnOpenerThatEndsWithAnErrorBringsUpTheProgramChoice)
{
    // Puts a fake xdg-open script first on PATH and uses the real QtShellLauncher. The script
    // writes its first argument to a file next to itself and then exits with the row's code.
    const QByteArray path = qgetenv("PATH");
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString opener = bin + QStringLiteral("/xdg-open");
    auto *shell = new QtShellLauncher;
    api::desktop().shell.reset(shell);
    // The launcher is now owned by the desktop, so the fixture's pointer is cleared.
    desktop.shell = nullptr;
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const struct {
        QByteArray opener;
        int boxes;
    } rows[] = {
        {"#!/bin/sh\necho \"$1\" > \"$0.args\"\nexit 3\n", 1},
        {"#!/bin/sh\necho \"$1\" > \"$0.args\"\nexit 4\n", 1},
        {"#!/bin/sh\necho \"$1\" > \"$0.args\"\nexit 0\n", 0},
    };
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.opener.toStdString());
        desktop.boxes->shown.clear();
        desktop.boxes->answers = {MessageBoxAnswer::Cancel};
        QFile::remove(opener + QStringLiteral(".args"));
        ASSERT_TRUE(TestSupport::writeAll(opener, row.opener));
        ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // ShellOpen returns at once with no box; the outcome comes only after the child ends.
        EXPECT_EQ(api::ShellOpen(QStringLiteral("https://example.org/page")), QString());
        EXPECT_TRUE(desktop.boxes->shown.isEmpty()) << "the opener has not ended yet";
        ASSERT_TRUE(TestSupport::waitUntil([&] { return shell->runningChildren() == 0; }));
        // Lets the finished child's signal run, which is when the box appears for a non-zero exit.
        QCoreApplication::processEvents();
        // Exit codes 3 and 4 each bring up one box, and exit 0 brings up none.
        ASSERT_EQ(desktop.boxes->shown.size(), row.boxes);
        if (row.boxes == 1) {
            EXPECT_EQ(desktop.boxes->shown[0].text, mdlLocalize::Translate(Msg::NoProgramForLink));
        }
        QFile args(opener + QStringLiteral(".args"));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        EXPECT_EQ(args.readAll().trimmed(), "https://example.org/page");
        ++reached;
    }
    qputenv("PATH", path);
    // Confirms every row ran to its end, since a failed ASSERT inside the loop would leave the
    // count short.
    EXPECT_EQ(reached, 3);
}

TEST(SelectFile, BuildsTheRequestAndReturnsTheChoice)
{
    FakeDesktop desktop;
    desktop.fileDialogs->answers = {{QStringLiteral("/data/one.kvl")}};
    // The list starts with a stale entry to show that SelectFile replaces it rather than
    // appending.
    QStringList files{QStringLiteral("stale")};

    const QString path = api::SelectFile(QStringLiteral("/data"), QStringLiteral("one.kvl"), QString(), QString(),
                                         true, files);

    EXPECT_EQ(path, QStringLiteral("/data/one.kvl"));
    EXPECT_EQ(files, QStringList{QStringLiteral("/data/one.kvl")});
    ASSERT_EQ(desktop.fileDialogs->requests.size(), 1);
    const FileDialogRequest &r = desktop.fileDialogs->requests[0];
    EXPECT_EQ(r.folder, QStringLiteral("/data"));
    EXPECT_EQ(r.fileName, QStringLiteral("one.kvl"));
    // With an empty pattern the request gets the All Files filter and the title "Select file".
    EXPECT_EQ(r.nameFilters, QStringList{QStringLiteral("All Files (*)")});
    EXPECT_EQ(r.title, QStringLiteral("Select file"));
    EXPECT_TRUE(r.multiple);
    EXPECT_FALSE(r.save);
}

TEST(SelectFile, FilterTextIsDescriptionAndPattern)
{
    FakeDesktop desktop;
    QStringList files;
    (void)api::SelectFile(QString(), QString(), QStringLiteral("*.wav"), QStringLiteral("Sound"), false, files);
    (void)api::SelectFile(QString(), QString(), QStringLiteral("*.*"), QStringLiteral("Open"), false, files, true,
                          QStringLiteral("kvl"));
    ASSERT_EQ(desktop.fileDialogs->requests.size(), 2);
    // The pattern is used as its own description, and the fourth argument becomes the title.
    EXPECT_EQ(desktop.fileDialogs->requests[0].nameFilters, QStringList{QStringLiteral("*.wav (*.wav)")});
    EXPECT_EQ(desktop.fileDialogs->requests[0].title, QStringLiteral("Sound"));
    // Every file is offered under its plain name, not as a pattern.
    EXPECT_EQ(desktop.fileDialogs->requests[1].nameFilters, QStringList{QStringLiteral("All Files (*)")});
    // The seventh argument asks for a save dialog, and the eighth sets its default suffix.
    EXPECT_TRUE(desktop.fileDialogs->requests[1].save);
    EXPECT_EQ(desktop.fileDialogs->requests[1].defaultSuffix, QStringLiteral("kvl"));
}

TEST(SelectFile, SeveralFilesReturnTheirFolderAndCancelReturnsNothing)
{
    FakeDesktop desktop;
    desktop.fileDialogs->answers = {{QStringLiteral("/data/a.txt"), QStringLiteral("/data/b.txt")}, {}};
    QStringList files;
    // With more than one file chosen, the return value is their folder and the list holds each
    // full path.
    EXPECT_EQ(api::SelectFile(QString(), QString(), QString(), QString(), true, files), QStringLiteral("/data"));
    EXPECT_EQ(files, (QStringList{QStringLiteral("/data/a.txt"), QStringLiteral("/data/b.txt")}));
    // A cancelled dialog returns empty and clears the list.
    EXPECT_EQ(api::SelectFile(QString(), QString(), QString(), QString(), true, files), QString());
    EXPECT_TRUE(files.isEmpty());
}

// The file is chosen the same whether or not the dialog has put the focus in its file name box
// by the time the answer comes.
TEST(QtFileDialogPresenter, ChoosesAFileInTheRealDialog)
{
    api::ScopedDesktopState real(api::DesktopState::createReal());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wanted = dir.filePath(QStringLiteral("b.wav"));
    ASSERT_TRUE(TestSupport::writeAll(dir.filePath(QStringLiteral("a.txt")), "x"));
    ASSERT_TRUE(TestSupport::writeAll(wanted, "x"));
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "the file name box has the focus" : "the file name box has no focus");
        QString title;
        QStringList filters;
        // The callback can run more than once; tries counts earlier runs, so focus is moved only
        // on the first run.
        const TestSupport::ModalAnswer answerer([&](QWidget &modal, int tries) {
            auto *dialog = qobject_cast<QFileDialog *>(&modal);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            if (focused && tries == 0) {
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                QApplication::setActiveWindow(dialog);
                name->setFocus();
                ASSERT_TRUE(name->hasFocus());
            }
            ASSERT_TRUE(TestSupport::chooseInFileDialog(*dialog, QStringLiteral("b.wav")));
        });
        QStringList files;

        const QString path = api::SelectFile(dir.path(), QString(), QStringLiteral("*.wav"), QStringLiteral("Sound"),
                                             false, files);

        EXPECT_EQ(path, wanted);
        EXPECT_EQ(files, QStringList{wanted});
        EXPECT_EQ(title, QStringLiteral("Sound"));
        EXPECT_EQ(filters, QStringList{QStringLiteral("*.wav (*.wav)")});
        // forced() of 0 means the dialog was closed by the answer itself and not by ModalAnswer's
        // forced close.
        EXPECT_EQ(answerer.forced(), 0);
    }
}

// A dialog that its answer does not close fails the test within seconds and is closed by force,
// rather than holding the test until the run's time-out; the answer is tried again meanwhile.
TEST(ModalAnswer, ADialogThatStaysOpenFailsTheTestWithinSeconds)
{
    class Stubborn : public QDialog {
    public:
        // Ignores done, so reject never closes the dialog.
        void done(int) override {}
    };
    Stubborn dialog;
    int tries = 0;
    QElapsedTimer clock;
    clock.start();
    // ModalAnswer must report a non-fatal failure with this message once its 500 ms limit passes.
    EXPECT_NONFATAL_FAILURE(
        {
            const TestSupport::ModalAnswer answerer([&tries](QWidget &modal, int) {
                ++tries;
                QMetaObject::invokeMethod(&modal, "reject");
            }, 500);
            dialog.exec();
        },
        "was still open 500 ms after it opened");
    EXPECT_LT(clock.elapsed(), 5000);
    // More than five tries shows the answer was repeated while the dialog stayed open.
    EXPECT_GT(tries, 5);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
