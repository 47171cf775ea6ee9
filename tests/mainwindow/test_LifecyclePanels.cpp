#include "BuildSettings.h"
#include "app/AppContext.h"
#include "app/RecordsView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlIcon.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_searches.h"
#include "app/mdlMain_timers.h"
#include "common/FakeDesktop.h"
#include "common/ModalAnswer.h"
#include "common/OpenDatabaseFile.h"
#include "common/RichTextCells.h"
#include "common/TestSupport.h"
#include "common/LoadedWindow.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/Recovery.h"
#include "foundation/RichText.h"
#include "foundation/Crypto.h"
#include "foundation/api_desktop.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "foundation/VbDate.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_lifecycle.h"
#include "mainwindow/frmMain_menus.h"
#include "mainwindow/frmMain_search.h"
#include "platform/MessageBoxPresenter.h"
#include "platform/RandomSource.h"
#include "tools/frmPin.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString WeakPassword = QStringLiteral("abcdefgh"); // under 64 bits
const QString FirstPassword = QStringLiteral("Blue-Kettle 47 Orchard!"); // well above 64 bits
const QString SecondPassword = QStringLiteral("Quiet Harbour 93 Lantern?");

class LifecyclePanelsTest : public TestSupport::LoadedWindow {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::MakeRepeatable(db);
        main.clock = [] { return 0.0; };
        // The idle clock stands still unless a test moves it: a tick of the window's own timer
        // while a busy machine sets up the test counts no idle time.
        ctx->timers.bootClock = [this] { return now; };
        settings.settings().set(QStringLiteral("LastFolder"), dir.path());
        settings.settings().set(QStringLiteral("LockWhenHide"), 0);
        mdlMain::Lifecycle() = {};
        mdlMain::Lifecycle().nameWords = [] { return QStringList{QStringLiteral("Harbour")}; };
        mdlMain::Lifecycle().nameExtensions = [] { return QStringList{QStringLiteral("NOTES")}; };
        mdlMain::Lifecycle().weakPasswords = [] { return QStringList{QStringLiteral("123"), QStringLiteral("password")}; };
        mdlMain::Lifecycle().pause = [](int) {};
        loadWindow({.size = std::nullopt, .panels = true});
    }

    WindowMode mode() const { return main.Mode; }

    void click(QWidget *target) { QTest::mouseClick(target, Qt::LeftButton); }

    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }

    void enter(QWidget *box)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    }

    // A database of one record under FirstPassword, written and opened.
    void openDatabaseOf(const QString &path, const QString &body)
    {
        db.ResetDatabaseState();
        db.list.Records = {body + u'\t' + VbDate::DateToStamp(45306.25)};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, FirstPassword, false, true).path, path);
        db.ResetDatabaseState();
        mdlMain::OpenDatabase(path, FirstPassword, true);
        ASSERT_EQ(mode(), WindowMode::Main);
    }

    // The create panel's password and its repeat typed in, with the path given or as suggested.
    void fillCreatePanel(const QString &password, const QString &path = QString())
    {
        if (!path.isEmpty())
            form->txtPath->setText(path);
        type(form->txtCreatePassword, password);
        type(form->txtCreateRepeat, password);
    }

    // The change panel filled in and confirmed with Enter.
    void changePassword(const QString &current, const QString &fresh)
    {
        type(form->txtChangeCurPass, current);
        type(form->txtChangeNewPass, fresh);
        type(form->txtChangeRepeat, fresh);
        enter(form->txtChangeRepeat);
    }

    void lock()
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : form.get(), Qt::Key_F4);
    }

    void unlockWith(const QString &password)
    {
        type(form->txtPassword, password);
        enter(form->txtPassword);
    }

    // Taps the PIN on the pad by the digits' captions.
    void tapPin(int pin)
    {
        for (const QChar digit : QString::number(pin)) {
            QPushButton *key = nullptr;
            for (QPushButton *b : form->cmdPin) {
                if (b->text() == QString(digit))
                    key = b;
            }
            ASSERT_NE(key, nullptr);
            click(key);
        }
    }

    // The file opens with this password in a state of its own.
    bool fileOpensWith(const QString &path, const QString &password)
    {
        const ModelContextGuard own;
        DatabaseState &other = own->database;
        TestSupport::MakeRepeatable(other);
        static_cast<void>(TestSupport::OpenDatabaseFile(path, password));
        const bool opened = other.MasterPassword == password;
        return opened;
    }

    QTemporaryDir dir;
    TestSupport::FakeDesktop desktop;
    // The names these tests give the loaded window's parts.
    std::unique_ptr<frmMain> &form = window;
    MainState &main = state;
    SettingsStore &settings = store;
    double now = 1000;
};

TEST_F(LifecyclePanelsTest, FirstRoadOfANewUser)
{
    mdlMain::ShowStartPage(true, true);
    EXPECT_EQ(mode(), WindowMode::Start);

    click(form->Label2);
    ASSERT_EQ(mode(), WindowMode::New);
    const QString path = dir.path() + QStringLiteral("/Harbour.notes");
    EXPECT_EQ(form->txtPath->text(), path);
    EXPECT_FALSE(form->cmdCreate->isEnabled());

    // A weak password is refused while short passwords are disallowed.
    settings.settings().set(QStringLiteral("disallowshortpasswords"), 1);
    fillCreatePanel(WeakPassword);
    EXPECT_TRUE(form->cmdCreate->isEnabled());
    const int weakBits = Crypto::PasswordStrength(WeakPassword);
    ASSERT_LT(weakBits, 64);
    EXPECT_TRUE(form->lblPassQ->text().startsWith(QString::number(weakBits) + QStringLiteral(" bits. Bruteforce time: \r\n")));
    EXPECT_EQ(form->lblPassQ->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    enter(form->txtCreateRepeat);
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown.at(0).text, mdlLocalize::Translate(Msg::PasswordTooWeak, 64));
    EXPECT_EQ(mode(), WindowMode::New);
    EXPECT_FALSE(QFile::exists(path));

    type(form->txtCreatePassword, QStringLiteral("password"));
    EXPECT_EQ(form->lblPassQ->text(), mdlLocalize::Translate(Msg::CommonPassword, 2));
    type(form->txtCreatePassword, FirstPassword);
    EXPECT_EQ(form->lblPassQ->palette().color(QPalette::WindowText), main.ColorLightBlue);
    // A repeat that differs: the press says so.
    EXPECT_TRUE(form->cmdCreate->isEnabled());
    enter(form->txtCreateRepeat);
    ASSERT_EQ(desktop.boxes->shown.size(), 2);
    EXPECT_EQ(desktop.boxes->shown.at(1).text, mdlLocalize::Translate(Msg::PasswordsDiffer));
    EXPECT_EQ(mode(), WindowMode::New);
    type(form->txtCreateRepeat, FirstPassword + QStringLiteral("  "));
    EXPECT_TRUE(form->cmdCreate->isEnabled());
    enter(form->txtCreateRepeat);
    EXPECT_EQ(desktop.boxes->shown.size(), 2);
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(db.MasterPassword, FirstPassword);
    EXPECT_TRUE(form->txtCreatePassword->text().isEmpty());
    const int firstPin = db.QuickPin;
    EXPECT_EQ(firstPin, mdlMain::QuickPinFromDigest(Crypto::MD5Hex(FirstPassword)));

    lock();
    ASSERT_EQ(mode(), WindowMode::Lock);
    EXPECT_TRUE(db.MasterPassword.isEmpty());
    EXPECT_EQ(db.QuickPinPassword, FirstPassword);

    // A wrong password: the message, still locked, and the quick PIN is forgotten.
    unlockWith(QStringLiteral("not the password"));
    EXPECT_EQ(mode(), WindowMode::Lock);
    EXPECT_EQ(form->lblErr->text(), mdlLocalize::Translate(Msg::WrongPassword));
    EXPECT_EQ(db.QuickPin, 0);
    EXPECT_TRUE(db.QuickPinPassword.isEmpty());

    unlockWith(FirstPassword);
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.QuickPin, firstPin);

    // The quick-PIN dialog shows the PIN for the password.
    panels->mnuQuickPin_Click();
    QPointer<frmPin> pinForm = form->findChild<frmPin *>();
    ASSERT_TRUE(pinForm);
    pinForm->txtPass->setText(FirstPassword);
    click(pinForm->cmdEnter);
    pinForm->tmrPin_Timer();
    EXPECT_EQ(pinForm->lblRet->text(), mdlLocalize::Translate(Msg::QuickPinInfo, firstPin));
    pinForm->close();

    lock();
    ASSERT_EQ(mode(), WindowMode::Lock);
    EXPECT_TRUE(form->pctPin->isVisible());
    tapPin(firstPin);
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.MasterPassword, FirstPassword);

    // Change the password: the current one must match exactly.
    click(form->lblFS.at(3));
    ASSERT_EQ(mode(), WindowMode::Change);
    type(form->txtChangeCurPass, FirstPassword.toLower());
    type(form->txtChangeNewPass, SecondPassword);
    type(form->txtChangeRepeat, SecondPassword);
    EXPECT_TRUE(form->cmdChange->isEnabled());
    panels->cmdChange_Click();
    EXPECT_EQ(desktop.boxes->shown.last().text, mdlLocalize::Translate(Msg::WrongPassword));
    EXPECT_EQ(db.MasterPassword, FirstPassword);
    type(form->txtChangeCurPass, FirstPassword);
    EXPECT_TRUE(form->cmdChange->isEnabled());
    enter(form->txtChangeRepeat);
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.MasterPassword, SecondPassword);
    const int secondPin = mdlMain::QuickPinFromDigest(Crypto::MD5Hex(SecondPassword));
    EXPECT_EQ(db.QuickPin, secondPin);

    lock();
    ASSERT_EQ(mode(), WindowMode::Lock);
    tapPin(secondPin);
    ASSERT_EQ(mode(), WindowMode::Main);
    lock();
    unlockWith(FirstPassword);
    EXPECT_EQ(mode(), WindowMode::Lock);
    EXPECT_EQ(form->lblErr->text(), mdlLocalize::Translate(Msg::WrongPassword));

    EXPECT_TRUE(fileOpensWith(path, SecondPassword));
    EXPECT_FALSE(fileOpensWith(path, FirstPassword));

    // The password kept for the PIN goes with the window.
    unlockWith(SecondPassword);
    ASSERT_EQ(mode(), WindowMode::Main);
    lock();
    EXPECT_EQ(db.QuickPinPassword, SecondPassword);
    panels.reset();
    EXPECT_TRUE(db.QuickPinPassword.isEmpty());
    EXPECT_EQ(db.QuickPin, 0);
}

// The idle lock comes while the editor asks whether to save the changed record (AutoSave off):
// the question closes, the edit is kept in the file, and the lock panel shows.
TEST_F(LifecyclePanelsTest, IdleLockDuringTheEditorsQuestionKeepsTheEditAndShowsTheLockPanel)
{
    const QString path = dir.filePath(QStringLiteral("question.dat"));
    db.ResetDatabaseState();
    db.list.Records = {QStringLiteral("Bank\t") + VbDate::NowStamp()};
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, FirstPassword, false, true).path, path);
    mdlMain::OpenDatabase(path, FirstPassword, true);
    ASSERT_EQ(mode(), WindowMode::Main);
    settings.settings().set(QStringLiteral("AutoSave"), 0);
    settings.settings().set(QStringLiteral("LockNoActivity"), 1);
    settings.settings().set(QStringLiteral("lockaftertime"), 0);
    settings.settings().set(QStringLiteral("HideWhenLock"), 0);
    mdlMain::EditAtPosition(QString(), 0);
    ASSERT_EQ(mode(), WindowMode::Edit);
    QTest::keyClicks(form->txtEdit, QStringLiteral("Typed before the break"));
    ASSERT_TRUE(db.EditDirty);

    const api::ScopedDesktopState realBoxes(api::DesktopState::createReal());
    mdlMain::tmrAct_Timer();
    // Once the question shows, the idle time runs out; a question the lock left standing is
    // answered No, as the user back at the desk would.
    int questions = 0;
    int leftOpen = 0;
    const TestSupport::ModalAnswer idleLock([&](QWidget &modal, int tries) {
        const QPointer<QMessageBox> box(qobject_cast<QMessageBox *>(&modal));
        ASSERT_FALSE(box.isNull());
        if (tries == 0) {
            ++questions;
            now += 61;
            mdlMain::tmrAct_Timer();
            if (box.isNull() || !box->isVisible())
                return;
            ++leftOpen;
        }
        box->button(QMessageBox::No)->click();
    });
    mdlMain::EndEdit();

    EXPECT_EQ(questions, 1);
    EXPECT_EQ(leftOpen, 0) << "the question stayed open after the lock";
    EXPECT_EQ(mode(), WindowMode::Lock);
    EXPECT_TRUE(form->pctLock->isVisible());
    EXPECT_FALSE(form->pctMain->isVisible());
    EXPECT_TRUE(db.MasterPassword.isEmpty());
    const ModelContextGuard own;
    TestSupport::MakeRepeatable(own->database);
    ASSERT_EQ(TestSupport::OpenDatabaseFile(path, FirstPassword).result, Database::OpenResult::Opened);
    EXPECT_TRUE(own->database.list.GetRecordText(RecordIndex(1)).startsWith(QStringLiteral("Typed before the break")));
}

// The lock panel and the recovery folder. A file there that only bears the database's name (a copy
// of changes that could not be saved, a copy of another database of that name) is named on no
// unlock, a wrong password included. The copy of this database's own unfinished write in place
// is told on the panel as the database opens, not in a box on a mistyped password, and in a box on
// the right one, whose Yes opens the copy with the records of that write.
TEST_F(LifecyclePanelsTest, TheLockPanelTellsOnlyTheCopyOfThisDatabasesUnfinishedWrite)
{
    const TestSupport::PrivateUserFolders home;
    ASSERT_TRUE(QDir().mkdir(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString path = dir.filePath(QStringLiteral("notes.dat"));
    openDatabaseOf(path, QStringLiteral("Bank"));
    const QString folder = home.filePath(QStringLiteral("data/Korvanlet/recovery"));
    const QString namesake = folder + QStringLiteral("/notes-20261213-101500.dat");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(path, namesake));
    // The image the write in place was writing: the record changed.
    db.list.Records[0] = QStringLiteral("Bank, changed\t") + VbDate::DateToStamp(45306.25);
    const QString scratch = dir.filePath(QStringLiteral("image.dat"));
    ASSERT_EQ(Database::WriteDatabaseCopy(scratch).result, Database::SaveResult::Saved);
    const QByteArray image = TestSupport::readAll(scratch);
    const QString others = Database::WriteUnfinishedWriteCopy(dir.filePath(QStringLiteral("other/notes.dat")), image).path;
    ASSERT_FALSE(others.isEmpty());
    db.list.Modified = false;
    lock();
    ASSERT_EQ(mode(), WindowMode::Lock);
    QByteArray torn = TestSupport::readAll(path);
    torn.replace(0, 64, QByteArray(64, 'x'));
    ASSERT_TRUE(TestSupport::writeAll(path, torn));

    desktop.boxes->shown.clear();
    unlockWith(QStringLiteral("not the password"));
    unlockWith(FirstPassword);
    EXPECT_EQ(mode(), WindowMode::Lock);
    EXPECT_FALSE(form->lblErr->text().isEmpty());
    EXPECT_TRUE(desktop.boxes->shown.isEmpty()) << desktop.boxes->shown.first().text.toStdString();

    const QString own = Database::WriteUnfinishedWriteCopy(path, image).path;
    ASSERT_FALSE(own.isEmpty());
    mdlMain::OpenDatabase(path, QString(), false);
    EXPECT_EQ(form->lblErr->text(), mdlLocalize::Translate(Msg::LastSaveDidNotFinishShort));
    unlockWith(QStringLiteral("not the password"));
    EXPECT_TRUE(form->lblErr->text().contains(mdlLocalize::Translate(Msg::LastSaveDidNotFinishShort)));
    EXPECT_TRUE(desktop.boxes->shown.isEmpty()) << desktop.boxes->shown.first().text.toStdString();

    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    unlockWith(FirstPassword);
    ASSERT_FALSE(desktop.boxes->shown.isEmpty());
    const QString told = desktop.boxes->shown.first().text;
    EXPECT_TRUE(told.contains(own)) << told.toStdString();
    EXPECT_TRUE(told.contains(mdlLocalize::Translate(Msg::OnlyTheCopyOpens))) << told.toStdString();
    EXPECT_EQ(desktop.boxes->shown.first().owner, form.get());
    for (const auto &box : desktop.boxes->shown)
        EXPECT_FALSE(box.text.contains(others)) << box.text.toStdString();
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.DatabasePath, own);
    EXPECT_TRUE(db.list.Records.value(0).startsWith(QStringLiteral("Bank, changed")));
}

// The box that names recovery files at an unlock is the main window's, and takes no key typed
// before it appeared: the rest of a password typed on the lock panel ("y" would open the recovery
// file), its Enter and that Enter's repeat answer nothing; a key pressed once the box has stood
// for a moment does. The real box, on the real window.
TEST_F(LifecyclePanelsTest, TheRecoveryBoxTakesNoKeyTypedBeforeItAppeared)
{
    const TestSupport::PrivateUserFolders home;
    ASSERT_TRUE(QDir().mkdir(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString path = dir.filePath(QStringLiteral("notes.dat"));
    openDatabaseOf(path, QStringLiteral("Bank"));
    const QString recovery = mdlMain::WriteRecoveryFile();
    ASSERT_FALSE(recovery.isEmpty());
    lock();
    ASSERT_EQ(mode(), WindowMode::Lock);
    api::desktop().messageBoxes = std::make_unique<QtMessageBoxPresenter>();

    int shown = 0;
    int openAfterEarlyKeys = 0;
    QWidget *owner = nullptr;
    QElapsedTimer sinceShown;
    bool answeredLate = false;
    const TestSupport::ModalAnswer answer([&](QWidget &modal, int tries) {
        auto *box = qobject_cast<QMessageBox *>(&modal);
        ASSERT_NE(box, nullptr);
        QWidget *target = box->focusWidget() != nullptr ? box->focusWidget() : box;
        if (tries == 0) {
            ++shown;
            sinceShown.start();
            owner = box->parentWidget();
            QTest::keyClick(box, Qt::Key_Y);
            QTest::keyClick(box, Qt::Key_Return);
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(target, &repeat);
            if (box->isVisible())
                ++openAfterEarlyKeys;
            return;
        }
        if (sinceShown.elapsed() < 1200 || answeredLate)
            return;
        answeredLate = true;
        // A repeat of a key held since before the box stays without effect.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"), true);
        QApplication::sendEvent(target, &held);
        if (box->isVisible())
            QTest::keyClick(box, Qt::Key_N);
    });
    unlockWith(FirstPassword);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner, form.get());
    EXPECT_EQ(openAfterEarlyKeys, 1);
    EXPECT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.DatabasePath, path) << "the box was answered Yes";
}

TEST_F(LifecyclePanelsTest, FailedReKeyKeepsTheOldPasswordAndThePanel)
{
    const QString path = dir.filePath(QStringLiteral("rekey.dat"));
    db.ResetDatabaseState();
    ASSERT_EQ(Database::WriteDatabase(QString(), path, FirstPassword, false, true).path, path);
    mdlMain::OpenDatabase(path, FirstPassword, true);
    ASSERT_EQ(db.MasterPassword, FirstPassword);
    mdlMain::ShowChangePassword();
    // The file's place is taken by a folder: the save cannot replace it.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    changePassword(FirstPassword, SecondPassword);
    EXPECT_EQ(db.MasterPassword, FirstPassword);
    EXPECT_EQ(mode(), WindowMode::Change);
    EXPECT_FALSE(desktop.boxes->shown.isEmpty());
    EXPECT_EQ(db.QuickPinPassword, FirstPassword);
}

// The saved searches are kept under the master password: a change of password carries them over
// to the new one, and a change that could not be written leaves them under the old one.
TEST_F(LifecyclePanelsTest, SavedSearchesFollowAChangeOfPassword)
{
    struct Row {
        bool writable;
        QString unlockWith;
    };
    const Row rows[] = {{true, SecondPassword}, {false, FirstPassword}};
    int reached = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.writable);
        const QString path = dir.filePath(row.writable ? QStringLiteral("kept.dat") : QStringLiteral("stuck.dat"));
        openDatabaseOf(path, QStringLiteral("Harbour office\r\nUser: keeper"));
        ASSERT_FALSE(HasFatalFailure());

        // A search that found a record, standing long enough to be kept.
        form->txtSearch->setText(QStringLiteral("harbour"));
        form->searchBox()->tmrSearch_Timer();
        form->searchBox()->tmrSearchList_Timer();
        ASSERT_EQ(mdlMain::Searches().SearchHistory.count(), 1);

        mdlMain::ShowChangePassword();
        ASSERT_EQ(mode(), WindowMode::Change);
        if (!row.writable) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir().mkdir(path));
        }
        changePassword(FirstPassword, SecondPassword);
        if (!row.writable) {
            // The database stays unlocked under the old password; the folder goes, the file comes back.
            EXPECT_EQ(db.MasterPassword, FirstPassword);
            ASSERT_TRUE(QDir().rmdir(path));
            ASSERT_FALSE(mdlMain::SaveDatabase(std::nullopt, path).isEmpty());
        }

        lock();
        ASSERT_EQ(mode(), WindowMode::Lock);
        unlockWith(row.unlockWith);
        ASSERT_EQ(mode(), WindowMode::Main);
        ASSERT_EQ(mdlMain::Searches().SearchHistory.count(), 1);
        EXPECT_EQ(mdlMain::Searches().SearchHistory.at(0), QStringLiteral("harbour"));
        form->searchBox()->ToggleSearchDropDown();
        ASSERT_GE(form->lstSearch->model()->rowCount(), 1);
        EXPECT_EQ(form->lstSearch->model()->index(0, 0).data().toString(), QStringLiteral("harbour"));
        form->searchBox()->ToggleSearchDropDown();
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// A value of a hidden field that a click or a copy of its record put on the clipboard is taken
// off when the database locks, if it is still there; a plain value, a record without a hidden
// field, and what the user copied afterwards, stay.
TEST_F(LifecyclePanelsTest, LockTakesACopiedHiddenValueOffTheClipboard)
{
    settings.settings().set(QStringLiteral("allowcopystack"), 0);
    const QString secret = QStringLiteral("WXLmhTel3ymoPy");
    openDatabaseOf(dir.filePath(QStringLiteral("clip.dat")), QStringLiteral("Bank\r\nPassword*: WXLmhTel3ymoPy\r\nUser: keeper"));
    ASSERT_FALSE(HasFatalFailure());
    db.list.Records.append(QStringLiteral("Shop\r\nUser: buyer\t") + VbDate::DateToStamp(45306.25));
    ASSERT_FALSE(mdlMain::SaveDatabase().isEmpty());
    lock();

    struct Row {
        const char *what;
        QString click;       // the value clicked; empty: Ctrl+C on the record that starts with record
        QString record;
        QString copied;      // what the clipboard holds then
        QString copiedAfter; // what the user copies afterwards, if anything
        QString afterLock;
    };
    const QString bank = QStringLiteral("Bank\nPassword*: WXLmhTel3ymoPy\nUser: keeper");
    const Row rows[] = {
        {"hidden value", secret, QString(), secret, QString(), QString()},
        {"hidden value, then a copy of the user's", secret, QString(), secret, QStringLiteral("mine"),
         QStringLiteral("mine")},
        {"plain value", QStringLiteral("keeper"), QString(), QStringLiteral("keeper"), QString(), QStringLiteral("keeper")},
        {"record with a hidden field", QString(), QStringLiteral("Bank"), bank, QString(), QString()},
        {"record without one", QString(), QStringLiteral("Shop"), QStringLiteral("Shop\nUser: buyer"), QString(),
         QStringLiteral("Shop\nUser: buyer")},
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    int reached = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        unlockWith(FirstPassword);
        ASSERT_EQ(mode(), WindowMode::Main);
        clipboard->setText(QStringLiteral("before"));
        const RecordsView &view = RecordsView::instance();
        if (!row.click.isEmpty()) {
            const QList<Link> &links = view.links().links();
            const auto link = std::find_if(links.cbegin(), links.cend(), [&row](const Link &l) {
                return l.kind == LinkKind::Value && l.target == row.click;
            });
            ASSERT_NE(link, links.cend());
            form->tmrPreventClick.stop();
            QTest::mouseClick(form->text->viewport(), Qt::LeftButton, {}, TestSupport::cellOf(*form->text, link->end));
        } else {
            const qsizetype at = view.ViewText().indexOf(row.record);
            ASSERT_GE(at, 0);
            form->text->setFocus();
            form->text->setSelection(int(at), 0);
            QTest::keyClick(form->text, Qt::Key_C, Qt::ControlModifier);
        }
        ASSERT_EQ(clipboard->text(), row.copied);
        if (!row.copiedAfter.isEmpty())
            clipboard->setText(row.copiedAfter);

        lock();
        ASSERT_EQ(mode(), WindowMode::Lock);
        EXPECT_EQ(clipboard->text(), row.afterLock);
        ++reached;
    }
    EXPECT_EQ(reached, 5);
}

// A fresh account has no documents folder yet: the suggested path is shown in full, and the
// create makes the missing folders, private to the user, and the database in them.
TEST_F(LifecyclePanelsTest, CreateMakesTheMissingSuggestedFolder)
{
    const QString documents = dir.filePath(QStringLiteral("home/Documents"));
    settings.settings().set(QStringLiteral("LastFolder"), documents);
    mdlMain::ShowStartPage(true, true);
    click(form->Label2);
    ASSERT_EQ(mode(), WindowMode::New);
    const QString path = documents + QStringLiteral("/Harbour.notes");
    EXPECT_EQ(form->txtPath->text(), path);

    fillCreatePanel(FirstPassword);
    click(form->cmdCreate);
    EXPECT_TRUE(desktop.boxes->shown.isEmpty());
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_TRUE(fileOpensWith(path, FirstPassword));
    for (const QString &folder : {documents, dir.filePath(QStringLiteral("home"))})
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup
                                                       | QFileDevice::ExeOther | QFileDevice::ExeGroup),
                  QFileDevice::Permissions())
            << folder.toStdString();
}

// Creating a database replaces the open one: when its changes cannot be written the user is
// asked, and No keeps it open with its records and creates nothing.
TEST_F(LifecyclePanelsTest, CreateAsksBeforeDroppingChangesThatCannotBeWritten)
{
    const QString path = dir.filePath(QStringLiteral("open.dat"));
    db.ResetDatabaseState();
    db.list.Records = {QStringLiteral("Bank\t") + VbDate::NowStamp()};
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, FirstPassword, false, true).path, path);
    mdlMain::OpenDatabase(path, FirstPassword, true);
    ASSERT_EQ(mode(), WindowMode::Main);
    const QString unsaved = QStringLiteral("Unsaved\t") + VbDate::NowStamp();
    db.list.Records.append(unsaved);
    db.list.Modified = true;
    // The file's place is taken: it cannot be written.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));

    mdlMain::NewDatabase();
    ASSERT_EQ(mode(), WindowMode::New);
    const QString created = form->txtPath->text();
    fillCreatePanel(SecondPassword);
    desktop.boxes->answers = {MessageBoxAnswer::No};
    click(form->cmdCreate);
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_TRUE(desktop.boxes->shown.first().text.contains(mdlLocalize::Translate(Msg::LoseUnsavedChanges)));
    EXPECT_FALSE(QFile::exists(created));
    EXPECT_EQ(db.DatabasePath, path);
    EXPECT_EQ(db.MasterPassword, FirstPassword);
    EXPECT_TRUE(db.list.Records.contains(unsaved));
    EXPECT_TRUE(db.list.Modified);
}

TEST_F(LifecyclePanelsTest, CreateOverAnExistingFileAsksUnlessConfirmed)
{
    const QString path = dir.filePath(QStringLiteral("old.dat"));
    ASSERT_EQ(Database::WriteDatabase(QString(), path, FirstPassword, false, true).path, path);
    db.ResetDatabaseState();
    mdlMain::SetMode(WindowMode::New);

    fillCreatePanel(SecondPassword, path);
    desktop.boxes->answers = {MessageBoxAnswer::No};
    click(form->cmdCreate);
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown.at(0).text, mdlLocalize::Translate(Msg::FileExistsReplace));
    EXPECT_EQ(mode(), WindowMode::New);
    EXPECT_TRUE(fileOpensWith(path, FirstPassword));

    // Confirmed in the file dialog: no second question.
    desktop.fileDialogs->answers = {{path}};
    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    panels->SelectFileName();
    EXPECT_TRUE(panels->OverwriteConfirmed);
    EXPECT_EQ(desktop.boxes->shown.size(), 2);
    // Typing in the path box brings the question back.
    QTest::keyClick(form->txtPath, Qt::Key_End);
    QTest::keyClicks(form->txtPath, QStringLiteral("x"));
    QTest::keyClick(form->txtPath, Qt::Key_Backspace);
    EXPECT_FALSE(panels->OverwriteConfirmed);
    desktop.fileDialogs->answers = {{path}};
    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    panels->SelectFileName();
    click(form->cmdCreate);
    EXPECT_EQ(desktop.boxes->shown.size(), 3);
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_TRUE(fileOpensWith(path, SecondPassword));
}

// Ctrl+N over a FIFO, Yes to replace it: the box names the reason, and after Cancel the database
// that was open is still open, unlocked, with its records.
TEST_F(LifecyclePanelsTest, ACreationThatFailsLeavesTheOpenDatabaseOpen)
{
    const QString open = dir.filePath(QStringLiteral("open.dat"));
    openDatabaseOf(open, QStringLiteral("Bank"));
    const QStringList records = db.list.Records;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));

    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : form.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(mode(), WindowMode::New);
    fillCreatePanel(SecondPassword, fifo);
    desktop.boxes->answers = {MessageBoxAnswer::Yes};
    click(form->cmdCreate);
    ASSERT_EQ(desktop.boxes->shown.size(), 2);
    EXPECT_EQ(desktop.boxes->shown.at(0).text, mdlLocalize::Translate(Msg::FileExistsReplace));
    EXPECT_TRUE(desktop.boxes->shown.at(1).text.endsWith(QStringLiteral("(Not a regular file)")))
        << desktop.boxes->shown.at(1).text.toStdString();
    click(form->cmdCancelCreate);
    EXPECT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.DatabasePath, open);
    EXPECT_EQ(db.MasterPassword, FirstPassword);
    EXPECT_EQ(db.list.Records, records);
}

TEST_F(LifecyclePanelsTest, ShiftAnswersTheReplaceQuestion)
{
    const QString path = dir.filePath(QStringLiteral("old.dat"));
    ASSERT_EQ(Database::WriteDatabase(QString(), path, FirstPassword, false, true).path, path);
    db.ResetDatabaseState();
    mdlMain::SetMode(WindowMode::New);
    fillCreatePanel(SecondPassword, path);
    desktop.input->keysDown.insert(16); // Shift
    click(form->cmdCreate);
    EXPECT_TRUE(desktop.boxes->shown.isEmpty());
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_TRUE(fileOpensWith(path, SecondPassword));
}

TEST_F(LifecyclePanelsTest, HidingLocksAtOnceTheSlideOnlyWhileTheWindowIsUp)
{
    int restarts = 0;
    int slides = 0;
    mdlMain::Lifecycle().slideEnabled = [] { return true; };
    mdlMain::Lifecycle().slideOutAndRestart = [&](bool) { ++slides; };
    mdlMain::Lifecycle().restartLocked = [&] { ++restarts; };
    settings.settings().set(QStringLiteral("lockrestart"), 1);
    const QString path = dir.filePath(QStringLiteral("slide.dat"));
    ASSERT_EQ(Database::WriteDatabase(QString(), path, FirstPassword, false, true).path, path);
    mdlMain::OpenDatabase(path, FirstPassword, true);
    ASSERT_EQ(mode(), WindowMode::Main);

    mdlMain::LockDatabase(true, true);
    EXPECT_EQ(slides, 1);
    EXPECT_EQ(restarts, 0);

    settings.settings().set(QStringLiteral("LockWhenHide"), 1);
    mdlMain::HideMainWindow();
    EXPECT_FALSE(panels->windowVisible());
    EXPECT_EQ(slides, 1);
    EXPECT_EQ(restarts, 1);
}

// A database reopens on a record order, never on the reminders or the deleted records; Esc on the
// reminders' notice goes back to the list the database opened on and stores that one.
TEST_F(LifecyclePanelsTest, ReopenedListAndEscFromTheRemindersNotice)
{
    struct Row {
        int stored;
        bool due;
        int opened;
        int afterEsc;
    };
    const Row rows[] = {{3, true, 2, 3}, {5, true, 2, 1}, {2, true, 2, 1},
                        {5, false, 1, 1}, {2, false, 1, 1}, {4, false, 4, 4}};
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored * 10 + int(row.due));
        const QString path = dir.filePath(QStringLiteral("due%1.dat").arg(++n));
        db.ResetDatabaseState();
        const QString stamp = VbDate::DateToStamp(45306.25);
        db.list.Records = {QStringLiteral("Bank\r\nPIN*: 1234\t") + stamp,
                           (row.due ? QStringLiteral("Dentist\r\nEvent: 2020-01-20 10:00\t")
                                    : QStringLiteral("Dentist\t")) + stamp};
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, FirstPassword, false, true).path, path);
        settings.settings().set(QStringLiteral("Sort_") + db.header.DatabaseId, row.stored);
        db.ResetDatabaseState();
        mdlMain::OpenDatabase(path, FirstPassword, true);
        ASSERT_EQ(mode(), WindowMode::Main);
        const QString key = QStringLiteral("Sort_") + db.header.DatabaseId;
        EXPECT_EQ(RecordsView::instance().sort.SortMode, row.opened);
        EXPECT_EQ(main.LockInfoShown, row.due);
        if (!row.due)
            continue;
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get(), Qt::Key_Escape);
        EXPECT_FALSE(main.LockInfoShown);
        EXPECT_FALSE(form->pctLockInfo->isVisibleTo(form.get()));
        EXPECT_EQ(RecordsView::instance().sort.SortMode, row.afterEsc);
        EXPECT_EQ(settings.settings().value(key).toInt(), row.afterEsc);
    }
}

// A database that is not there is told on the lock panel with the entry closed; the window tries
// it again every second and, once the file is back, shows its lock panel ready for the password.
TEST_F(LifecyclePanelsTest, MissingDatabaseIsTriedAgainUntilItIsBack)
{
    const QString path = dir.filePath(QStringLiteral("later.dat"));
    mdlMain::OpenDatabase(path, QString(), true);
    EXPECT_EQ(mode(), WindowMode::Lock);
    EXPECT_EQ(form->lblErr->text(), mdlLocalize::Translate(Msg::FileNotFound, api::CompactPath(path, true)));
    EXPECT_FALSE(form->txtPassword->isEnabled());
    EXPECT_FALSE(form->cmdEnter->isEnabled());
    EXPECT_TRUE(form->tmrTryFile.isActive());

    form->tmrTryFile.stop();
    form->tmrTryFile_Timer();
    EXPECT_TRUE(form->tmrTryFile.isActive()) << "still missing: tried again";

    db.list.Records = {QStringLiteral("Back\t") + VbDate::DateToStamp(45000.5)};
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, FirstPassword, false, true).path, path);
    db.ResetDatabaseState();
    form->tmrTryFile_Timer();
    EXPECT_FALSE(form->tmrTryFile.isActive());
    EXPECT_EQ(db.DatabasePath, path);
    EXPECT_EQ(mode(), WindowMode::Lock);
    EXPECT_TRUE(form->lblErr->text().isEmpty());
    EXPECT_TRUE(form->txtPassword->isEnabled());
    unlockWith(FirstPassword);
    EXPECT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.MasterPassword, FirstPassword);
}

// The editor's line count leaves out the empty last line that "EmptyLine" keeps for the user.
TEST_F(LifecyclePanelsTest, LineCountLeavesOutTheKeptEmptyLine)
{
    openDatabaseOf(dir.filePath(QStringLiteral("lines.dat")), QStringLiteral("Harbour office"));
    const struct {
        int emptyLine;
        QString typed;
        int lines;
        int chars;
    } rows[] = {
        {1, QStringLiteral("Dentist"), 1, 7},
        {0, QStringLiteral("Dentist"), 1, 7},
    };
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.emptyLine);
        settings.settings().set(QStringLiteral("EmptyLine"), row.emptyLine);
        mdlMain::EditAtPosition(QString(), 0);
        ASSERT_EQ(mode(), WindowMode::Edit);
        QTest::keyClicks(form->txtEdit, row.typed);
        EXPECT_EQ(form->txtEdit->text().endsWith(QStringLiteral("\r\n")), row.emptyLine == 1);
        EXPECT_TRUE(form->lblInfo->text().endsWith(mdlLocalize::Translate(Msg::LinesAndCharacters, row.lines, row.chars)))
            << form->lblInfo->text().toStdString();
        mdlMain::EndEdit();
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// Ctrl+O opens the file dialog in the folder of the database in use, not the working folder.
TEST_F(LifecyclePanelsTest, OpenDialogStartsInTheDatabasesFolder)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString path = other.filePath(QStringLiteral("kept.dat"));
    openDatabaseOf(path, QStringLiteral("Harbour office"));
    form->text->setFocus();
    QTest::keyClick(form->text, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(desktop.fileDialogs->requests.size(), 1);
    EXPECT_EQ(QDir(desktop.fileDialogs->requests.first().folder), QDir(other.path()));
    EXPECT_EQ(mode(), WindowMode::Main);
}

// A database opened by a second start with its path (the channel's road: the search kept) starts
// with an empty search when it is another file, and its lock panel names it; locking and
// unlocking the same file keeps the word.
TEST_F(LifecyclePanelsTest, AnotherDatabaseStartsWithAnEmptySearchAndItsNameOnTheLockPanel)
{
    const QString first = dir.filePath(QStringLiteral("first.dat"));
    const QString second = dir.filePath(QStringLiteral("second.dat"));
    const struct {
        const char *name;
        QString reopened;
        QString search;
    } cases[] = {
        {"the same file", first, QStringLiteral("harbour")},
        {"another file", second, QString()},
    };
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openDatabaseOf(second, QStringLiteral("Harbour office"));
        openDatabaseOf(first, QStringLiteral("Harbour office"));
        form->txtSearch->setText(QStringLiteral("harbour"));
        form->searchBox()->tmrSearch_Timer();
        mdlMain::OpenDatabase(c.reopened, QString(), false);
        ASSERT_EQ(mode(), WindowMode::Lock);
        EXPECT_EQ(form->lblEnter->text().section(u'\n', 0, 0), QFileInfo(c.reopened).fileName());
        unlockWith(FirstPassword);
        ASSERT_EQ(mode(), WindowMode::Main);
        EXPECT_EQ(form->txtSearch->text(), c.search);
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// Without a tray a notice (an update, a backup's result) goes to the status line; while the lock
// panel or the welcome page hides that line it waits and is shown once the records are back,
// after the unlock's own messages, instead of being written where nobody sees it.
TEST_F(LifecyclePanelsTest, ANoticeWithoutATrayWaitsForTheStatusLine)
{
    const QString path = dir.filePath(QStringLiteral("notice.dat"));
    const QString notice = QStringLiteral("A newer version is available");
    const struct {
        const char *name;
        WindowMode hiding;
    } cases[] = {{"lock panel", WindowMode::Lock}, {"welcome page", WindowMode::Start}};
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openDatabaseOf(path, QStringLiteral("Site: example"));
        lock();
        ASSERT_EQ(mode(), WindowMode::Lock);
        if (c.hiding == WindowMode::Start)
            mdlMain::SetMode(WindowMode::Start);
        form->lblInfo->clear();
        mdlIcon::ShowTrayBalloon(notice + QStringLiteral("\r\nClick to download"), false, false, QStringLiteral("download"), true);
        QTest::qWait(300);
        EXPECT_FALSE(form->pctInfo->isVisible());
        EXPECT_TRUE(form->lblInfo->text().isEmpty()) << "written where nobody sees it";
        if (c.hiding == WindowMode::Start)
            mdlMain::SetMode(WindowMode::Lock);
        unlockWith(FirstPassword);
        ASSERT_EQ(mode(), WindowMode::Main);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return form->lblInfo->text() == notice + QStringLiteral(". Click to download."); }, 2000))
            << form->lblInfo->text().toStdString();
        EXPECT_TRUE(form->pctInfo->isVisible());
        QTest::qWait(300);
        EXPECT_EQ(form->lblInfo->text(), notice + QStringLiteral(". Click to download.")) << "kept";
        EXPECT_TRUE(main.waiting.messages.isEmpty());
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

// The start page's password shortcut starts a record with a generated password; the menu's
// "Restore database" opens the restore page.
TEST_F(LifecyclePanelsTest, PasswordShortcutAndRestoreEntryAct)
{
    const QString path = dir.filePath(QStringLiteral("empty.dat"));
    db.ResetDatabaseState();
    ASSERT_EQ(Database::WriteDatabase(std::nullopt, path, FirstPassword, false, true).path, path);
    mdlMain::OpenDatabase(path, FirstPassword, true);
    ASSERT_EQ(db.MasterPassword, FirstPassword);
    for (QWidget *shortcut : {static_cast<QWidget *>(form->lblFS.at(1)), static_cast<QWidget *>(form->pctFS2)}) {
        SCOPED_TRACE(shortcut->objectName().toStdString());
        mdlMain::SetMode(WindowMode::Main);
        click(shortcut);
        ASSERT_EQ(mode(), WindowMode::Edit);
        const QString text = form->txtEdit->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Password: "))) << text.toStdString();
        // A second click within a second gives a longer one.
        EXPECT_GE(form->txtEdit->selText().size(), 14);
        mdlMain::EndEdit();
    }
    form->Menus->mnuRestore->trigger();
    ASSERT_EQ(desktop.shell->opened.size(), 1);
    EXPECT_EQ(desktop.shell->opened.at(0), QUrl(QString::fromUtf8(BuildSettings::RestoreUrl)));
}

// The new-file menu speaks the chosen language; a random name sends the focus to the password.
TEST_F(LifecyclePanelsTest, NewFileMenuIsLocalisedAndRandomNameFocusesThePassword)
{
    side.reset();
    panels.reset();
    mdlLocalize::LoadLanguage(1);
    panels = std::make_unique<LifecyclePanels>(*form);
    side.emplace(TestSupport::MainWindowSide(*form, panels.get()));
    QAction *random = panels->mnuNewFileMenu.findChild<QAction *>(QStringLiteral("mnuNFRandom"));
    QAction *select = panels->mnuNewFileMenu.findChild<QAction *>(QStringLiteral("mnuNFSelect"));
    ASSERT_NE(random, nullptr);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(random->text(), QStringLiteral("Случайное имя"));
    EXPECT_EQ(select->text(), QStringLiteral("Выбрать имя и папку"));
    mdlLocalize::LoadLanguage(0);

    mdlMain::ShowStartPage(true, true);
    click(form->Label2);
    ASSERT_EQ(mode(), WindowMode::New);
    form->txtPath->clear();
    form->txtPath->setFocus();
    random->trigger();
    EXPECT_TRUE(form->txtPath->text().endsWith(QStringLiteral(".notes")));
    EXPECT_EQ(QApplication::focusWidget(), form->txtCreatePassword);
}

// A changed master password changes the quick PIN that follows from it: where the PIN is offered,
// the status line says so and names the menu entry that shows it.
TEST_F(LifecyclePanelsTest, APasswordChangeTellsThatTheQuickPinChangedWithIt)
{
    ASSERT_NE(mdlMain::QuickPinFromDigest(Crypto::MD5Hex(FirstPassword)),
              mdlMain::QuickPinFromDigest(Crypto::MD5Hex(SecondPassword)));
    const struct {
        int disallowQuickPin;
        Msg told;
    } cases[] = {{0, Msg::PasswordAndQuickPinChanged}, {1, Msg::PasswordChanged}};
    int reached = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.disallowQuickPin);
        settings.settings().set(QStringLiteral("disallowquickpin"), c.disallowQuickPin);
        openDatabaseOf(dir.filePath(QStringLiteral("pin%1.dat").arg(c.disallowQuickPin)), QStringLiteral("Ledger"));
        mdlMain::ShowChangePassword();
        ASSERT_EQ(mode(), WindowMode::Change);
        changePassword(FirstPassword, SecondPassword);
        ASSERT_EQ(mode(), WindowMode::Main);
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return form->lblInfo->text() == mdlLocalize::Translate(c.told); }, 2000))
            << form->lblInfo->text().toStdString();
        ++reached;
    }
    EXPECT_EQ(reached, 2);
}

struct CreateRule {
    const char *path;
    const char *password;
    const char *repeat;
    bool enabled;
};

// The change panel tells why it refuses (a wrong current password, a repeat that differs) and,
// once the records are back, that the password was changed; a second visit to the create panel
// shows no rating before anything is typed.
TEST_F(LifecyclePanelsTest, ChangePanelTellsItsOutcome)
{
    const QString path = dir.filePath(QStringLiteral("change.dat"));
    openDatabaseOf(path, QStringLiteral("Harbour office"));
    mdlMain::ShowChangePassword();
    ASSERT_EQ(mode(), WindowMode::Change);
    EXPECT_FALSE(form->cmdChange->isEnabled());
    const struct {
        const char *name;
        QString current;
        QString repeat;
        QString told;
    } refusals[] = {
        {"wrong current", QStringLiteral("not it"), SecondPassword, mdlLocalize::Translate(Msg::WrongPassword)},
        {"repeat differs", FirstPassword, SecondPassword + QStringLiteral("x"), mdlLocalize::Translate(Msg::PasswordsDiffer)},
    };
    int reached = 0;
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name);
        const qsizetype before = desktop.boxes->shown.size();
        type(form->txtChangeCurPass, r.current);
        type(form->txtChangeNewPass, SecondPassword);
        type(form->txtChangeRepeat, r.repeat);
        ASSERT_TRUE(form->cmdChange->isEnabled());
        enter(form->txtChangeRepeat);
        ASSERT_EQ(desktop.boxes->shown.size(), before + 1);
        EXPECT_EQ(desktop.boxes->shown.last().text, r.told);
        EXPECT_EQ(mode(), WindowMode::Change);
        EXPECT_EQ(db.MasterPassword, FirstPassword);
        ++reached;
    }
    EXPECT_EQ(reached, 2);
    changePassword(FirstPassword, SecondPassword);
    ASSERT_EQ(mode(), WindowMode::Main);
    EXPECT_EQ(db.MasterPassword, SecondPassword);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return form->lblInfo->text() == mdlLocalize::Translate(Msg::PasswordAndQuickPinChanged); }, 2000))
        << form->lblInfo->text().toStdString();

    for (int visit = 0; visit < 2; ++visit) {
        mdlMain::NewDatabase();
        ASSERT_EQ(mode(), WindowMode::New);
        EXPECT_TRUE(form->lblPassQ->text().isEmpty()) << visit;
        type(form->txtCreatePassword, WeakPassword);
        EXPECT_FALSE(form->lblPassQ->text().isEmpty());
        QTest::keyClick(form->txtCreatePassword, Qt::Key_Escape);
        ASSERT_NE(mode(), WindowMode::New);
    }
}

// The buttons of the create and change panels can be pressed once every box holds something,
// from the first visit on; a wrong current password or a repeat that differs is told by the press.
TEST_F(LifecyclePanelsTest, EnableRulesOfCreateAndChange)
{
    EXPECT_FALSE(form->cmdCreate->isEnabled()) << "empty boxes";
    EXPECT_FALSE(form->cmdChange->isEnabled()) << "empty boxes";
    const CreateRule rules[] = {
        {"/x/a.dat", "pw", "pw", true},   {"", "pw", "pw", false},        {"/x/a.dat", "   ", "   ", false},
        {"/x/a.dat", "pw", "pw  ", true}, {"/x/a.dat", "pw", "Pw", true},  {"/x/a.dat", "", "", false},
        {"/x/a.dat", "pw", "", false},
    };
    for (const CreateRule &r : rules) {
        form->txtPath->setText(QString::fromLatin1(r.path));
        form->txtCreatePassword->setText(QString::fromLatin1(r.password));
        form->txtCreateRepeat->setText(QString::fromLatin1(r.repeat));
        EXPECT_EQ(form->cmdCreate->isEnabled(), r.enabled) << r.path << '|' << r.password << '|' << r.repeat;
    }
    db.MasterPassword = QStringLiteral("Secret");
    const CreateRule changeRules[] = {
        // current, new, repeat
        {"Secret", "new", "new", true},    {"secret", "new", "new", true},  {"Secret ", "new", "new", true},
        {"Secret", "new", " new ", true},  {"Secret", "  ", "  ", false},    {"", "new", "new", false},
        {"Secret", "new", "", false},      {"", "", "", false},
    };
    for (const CreateRule &r : changeRules) {
        form->txtChangeCurPass->setText(QString::fromLatin1(r.path));
        form->txtChangeNewPass->setText(QString::fromLatin1(r.password));
        form->txtChangeRepeat->setText(QString::fromLatin1(r.repeat));
        EXPECT_EQ(form->cmdChange->isEnabled(), r.enabled) << r.path << '|' << r.password << '|' << r.repeat;
    }
}

TEST_F(LifecyclePanelsTest, PadSubmitsOnlyTheFourthCharacter)
{
    int opens = 0;
    db.DatabasePath = dir.filePath(QStringLiteral("missing.dat"));
    mdlMain::SetMode(WindowMode::Lock);
    form->txtPassword->setText(QStringLiteral("123"));
    QObject::connect(form->txtPassword, &QLineEdit::textChanged, [&](const QString &text) {
        if (text.isEmpty())
            ++opens;
    });
    click(form->cmdPin.at(0));
    EXPECT_EQ(opens, 1);
    form->txtPassword->setText(QStringLiteral("1234"));
    click(form->cmdPin.at(0));
    EXPECT_EQ(form->txtPassword->text().size(), 5);
    EXPECT_EQ(opens, 1);
}

} // namespace
