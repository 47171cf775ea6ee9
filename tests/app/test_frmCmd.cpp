/*
 * Tests the command form that takes commands from other copies of the program. The text "1" asks
 * for the main window. A hex text, enciphered with the built-in pass phrase, asks for a database
 * to be opened. Any other text does nothing. FakeTarget records each request and the thread it
 * came on. The tests cover commands held until a target is set, a command arriving while another
 * runs, delivery over the channel to the UI thread, a second copy that relays to the running one,
 * and a copy started beside it that takes over serving once the first ends.
 */
#include "app/frmCmd.h"

#include "foundation/Crypto.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The main program's channel name, used for every InstanceLock in these tests.
const QString MainProgram = QString::fromLatin1(CommandChannel::MainProgram);

// Builds an opening command: the path enciphered with the built-in pass phrase, as hex digits.
QString Hex(const QString &path)
{
    return Crypto::EncryptToHex(path, Crypto::BuiltInPassPhrase());
}

// Records what the commands ask of application control, and on which thread.
class FakeTarget : public CommandTarget {
public:
    // A request with slideUp set is recorded as "show up". Both "1" and a finished open end in
    // one.
    void ShowMainWindow(bool slideUp) override { record(slideUp ? QStringLiteral("show up") : QStringLiteral("show")); }
    void FinishEdit() override
    {
        record(QStringLiteral("finish edit"));
        if (duringFinishEdit)
            duringFinishEdit();
    }
    void ClearQuickPin() override { record(QStringLiteral("clear pin")); }
    void OpenDatabase(const QString &path) override { record(QStringLiteral("open ") + path); }

    QStringList calls;
    // Once any call runs off the application's thread, this stays true for good.
    bool offUiThread = false;
    // Lets a test run code inside FinishEdit, standing in for a question box whose event loop
    // delivers another command.
    std::function<void()> duringFinishEdit;

private:
    void record(const QString &call)
    {
        calls << call;
        offUiThread = offUiThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    }
};

class FrmCmdTest : public ::testing::Test {
protected:
    // A test stops at once if its private runtime folder is not valid.
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid()); }

    TestSupport::PrivateRuntimeFolder m_runtime;
};

// Runs fn on another thread, as another process would, while this thread serves.
template <typename Fn>
void OnOtherThread(Fn fn)
{
    std::unique_ptr<QThread> thread(QThread::create(fn));
    thread->start();
    // The test polls with waitUntil rather than calling wait straight away, so this thread keeps
    // serving the commands the other thread sends. Afterwards, wait only joins a thread that has
    // already finished.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return thread->isFinished(); }));
    thread->wait();
}

TEST_F(FrmCmdTest, OnlyOneOrAWellFormedEncipheredPathActs)
{
    const QString path = QStringLiteral("/home/ana/Notes/my notes.db");
    // An accepted path gives four calls in this order: finish the edit, clear the pin, open the
    // path, then show the window with the slide.
    const QStringList openPath = {QStringLiteral("finish edit"), QStringLiteral("clear pin"),
                                  QStringLiteral("open ") + path, QStringLiteral("show up")};
    // A bar and a non-ASCII letter must survive being enciphered and read back.
    const QString odd = QStringLiteral("/media/ß|x/notes.db");
    const QString valid = Hex(path);
    // The same path enciphered under another pass phrase must be refused.
    const QString otherPhrase = Crypto::EncryptToHex(path, QStringLiteral("another pass phrase"));
    const struct {
        const char *name;
        QString command;
        QStringList calls;
    } cases[] = {
        {"one", QStringLiteral("1"), {QStringLiteral("show up")}},
        {"enciphered path", valid, openPath},
        {"lower-case hex digits", valid.toLower(), openPath},
        {"path with a bar and non-ASCII letters", Hex(odd),
         {QStringLiteral("finish edit"), QStringLiteral("clear pin"), QStringLiteral("open ") + odd, QStringLiteral("show up")}},
        {"empty", QString(), {}},
        {"one with a blank", QStringLiteral("1 "), {}},
        {"eleven", QStringLiteral("11"), {}},
        {"Close", QStringLiteral("Close"), {}},
        {"odd number of digits", valid + QLatin1Char('0'), {}},
        {"not whole blocks", valid.left(valid.size() - 2), {}},
        {"not a hex digit", QLatin1Char('G') + valid.mid(1), {}},
        {"empty path", Hex(QString()), {}},
        {"line break in the path", Hex(QStringLiteral("/tmp/a\nb.db")), {}},
        {"NUL in the path", Hex(QStringLiteral("/tmp/a") + QChar(0) + QStringLiteral("b.db")), {}},
        {"DEL in the path", Hex(QStringLiteral("/tmp/a\x7f")), {}},
        {"other pass phrase", otherPhrase, {}},
    };
    // Each case gets a fresh lock, form and target, so nothing carries over between cases.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InstanceLock lock(MainProgram);
        frmCmd form(lock);
        FakeTarget target;
        form.SetTarget(&target);
        form.Form_LinkExecute(c.command);
        // A refused command makes no call at all, not even a show.
        EXPECT_EQ(target.calls, c.calls);
    }
}

// Commands given before any target is set are held, not dropped.
TEST_F(FrmCmdTest, CommandsWaitForTheMainWindow)
{
    InstanceLock lock(MainProgram);
    frmCmd form(lock);
    form.Form_LinkExecute(QStringLiteral("1"));
    form.Form_LinkExecute(Hex(QStringLiteral("/a.db")));
    FakeTarget target;
    form.SetTarget(&target);
    // Right after SetTarget nothing has run yet, so the held commands run later from the event
    // loop. There are five calls: one for "1" and four for the path.
    EXPECT_TRUE(target.calls.isEmpty());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return target.calls.size() == 5; }));
    EXPECT_EQ(target.calls, (QStringList {QStringLiteral("show up"), QStringLiteral("finish edit"),
                                          QStringLiteral("clear pin"), QStringLiteral("open /a.db"),
                                          QStringLiteral("show up")}));

    // Unloaded again: the next command waits for the next window.
    form.SetTarget(nullptr);
    form.Form_LinkExecute(QStringLiteral("1"));
    FakeTarget next;
    form.SetTarget(&next);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return next.calls == QStringList {QStringLiteral("show up")}; }));
    // The target that was unset receives nothing more.
    EXPECT_EQ(target.calls.size(), 5);
}

// A command delivered inside a running one waits until that one ends. Both sets of four calls
// appear whole and in order.
TEST_F(FrmCmdTest, CommandArrivingDuringAQuestionWaitsForTheRunningOne)
{
    InstanceLock lock(MainProgram);
    frmCmd form(lock);
    FakeTarget target;
    form.SetTarget(&target);
    bool nested = false;
    target.duringFinishEdit = [&] {
        if (nested)
            return;
        nested = true;
        // The question box's event loop delivers the next command.
        form.Form_LinkExecute(Hex(QStringLiteral("/b.db")));
        // Inside the nested delivery only "finish edit" has been recorded, so the second command
        // has not started.
        EXPECT_EQ(target.calls.size(), 1);
    };
    form.Form_LinkExecute(Hex(QStringLiteral("/a.db")));
    EXPECT_EQ(target.calls,
              (QStringList {QStringLiteral("finish edit"), QStringLiteral("clear pin"), QStringLiteral("open /a.db"),
                            QStringLiteral("show up"), QStringLiteral("finish edit"), QStringLiteral("clear pin"),
                            QStringLiteral("open /b.db"), QStringLiteral("show up")}));
}

TEST_F(FrmCmdTest, CommandsOverTheChannelRunOnTheUiThread)
{
    InstanceLock lock(MainProgram);
    frmCmd form(lock);
    // The form must be serving the channel before anything is sent to it.
    ASSERT_TRUE(form.IsServing());
    FakeTarget target;
    form.SetTarget(&target);
    OnOtherThread([] {
        SendDdeCommand(QStringLiteral("1"));
        SendDdeCommand(Hex(QStringLiteral("/srv/notes.db")));
        // The "garbage" command is dropped. That leaves five calls: one for "1" and four for the
        // path.
        SendDdeCommand(QStringLiteral("garbage"));
    });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return target.calls.size() == 5; }));
    EXPECT_EQ(target.calls.first(), QStringLiteral("show up"));
    EXPECT_EQ(target.calls.at(3), QStringLiteral("open /srv/notes.db"));
    EXPECT_FALSE(target.offUiThread);
}

TEST_F(FrmCmdTest, SecondCopyRelaysItsPathOrOneAndEnds)
{
    InstanceLock runningLock(MainProgram);
    // With no copy running, the first lock makes this copy the primary one.
    ASSERT_EQ(RelayToRunningCopy(runningLock, QString(), false), StartRole::Primary);
    frmCmd running(runningLock);
    FakeTarget target;
    running.SetTarget(&target);

    StartRole role = StartRole::Primary;
    OnOtherThread([&] {
        InstanceLock second(MainProgram);
        // A second copy with a path relays it and reports Relayed. The running copy then opens
        // that path.
        role = RelayToRunningCopy(second, QStringLiteral("/home/ana/other.db"), false);
    });
    EXPECT_EQ(role, StartRole::Relayed);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return target.calls.contains(QStringLiteral("open /home/ana/other.db")); }));

    target.calls.clear();
    OnOtherThread([&] {
        InstanceLock second(MainProgram);
        // A second copy with no path relays "1", which only shows the window.
        role = RelayToRunningCopy(second, QString(), false);
    });
    EXPECT_EQ(role, StartRole::Relayed);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return target.calls == QStringList {QStringLiteral("show up")}; }));

    target.calls.clear();
    InstanceLock beside(MainProgram);
    // With the last flag set, the copy starts beside the running one and relays nothing.
    EXPECT_EQ(RelayToRunningCopy(beside, QStringLiteral("/x.db"), true), StartRole::Beside);
    // This wait always runs its full 200 ms, leaving time for any stray command to arrive.
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(target.calls.isEmpty());
}

TEST_F(FrmCmdTest, CopyStartedWithLockServesOnceTheOtherEnds)
{
    auto firstLock = std::make_unique<InstanceLock>(MainProgram);
    ASSERT_EQ(RelayToRunningCopy(*firstLock, QString(), false), StartRole::Primary);
    auto first = std::make_unique<frmCmd>(*firstLock);
    ASSERT_TRUE(first->IsServing());

    InstanceLock secondLock(MainProgram);
    // The copy started beside the first does not serve while the first one holds the channel.
    ASSERT_EQ(RelayToRunningCopy(secondLock, QString(), true), StartRole::Beside);
    frmCmd second(secondLock);
    FakeTarget target;
    second.SetTarget(&target);
    EXPECT_FALSE(second.IsServing());

    // The first form goes before its lock, and then the second copy takes over serving.
    first.reset();
    firstLock.reset();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return second.IsServing(); }));
    OnOtherThread([] { SendDdeCommand(QStringLiteral("1")); });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return target.calls == QStringList {QStringLiteral("show up")}; }));
}

} // namespace
