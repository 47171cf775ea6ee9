// A record of millions of characters on the real main window: it is unlocked, shown, opened in the
// editor, typed in and saved exactly, while the event loop keeps getting its turns; a record too
// long for the view is shown cut with a notice, and one too long for the editor is refused with
// its reason and left as it is.
#include "app/mdlMain.h"
#include "app/mdlMain_database.h"
#include "app/mdlMain_edit.h"
#include "app/mdlMain_view.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/mdlLocalize.h"

#include "common/LoadedWindow.h"
#include "common/OpenDatabaseFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QString Password = QStringLiteral("huge record password");

// A title line and lines of words of about 80 characters, no line ending in a blank, about
// `characters` long.
QString manyLines(qsizetype characters)
{
    QString body = QStringLiteral("Huge record");
    body.reserve(characters + 100);
    while (body.size() < characters) {
        body += QStringLiteral("\r\nline");
        for (int word = 0; word < 12; ++word)
            body += QStringLiteral(" word%1").arg((body.size() + word) % 977);
    }
    return body;
}

// Counts the turns the event loop gives a timer and the longest time between two of them.
class Answers {
public:
    Answers()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    [[nodiscard]] int turns() const { return m_turns; }
    [[nodiscard]] qint64 longestGapMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_turns;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_turns = 0;
};

class HugeRecordWindow : public TestSupport::LoadedWindow {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::MakeRepeatable(db);
        loadWindow({.size = QSize(400, 560)});
    }

    QString path() const { return dir.filePath(QStringLiteral("huge.dat")); }

    // Writes a database of the given record bodies and unlocks it as the password panel does.
    void unlock(const QStringList &bodies)
    {
        db.ResetDatabaseState();
        for (const QString &body : bodies)
            db.list.Records << body + u'\t' + VbDate::DateToStamp(45000.5);
        ASSERT_EQ(Database::WriteDatabase(std::nullopt, path(), Password, false, true).path, path());
        db.ResetDatabaseState();
        state.Mode = WindowMode::Lock;
        mdlMain::OpenDatabase(path(), Password, true);
        QApplication::processEvents();
        ASSERT_EQ(state.Mode, WindowMode::Main);
    }

    // Runs the event loop until `done` holds, at most the given time.
    static bool runUntil(const std::function<bool()> &done, int longestMs = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < longestMs) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    QTemporaryDir dir;
};

// A record of several million characters in many lines, longer than the view shows: the unlock
// shows its start and writes the rest a part at a time between events; the view ends with the
// notice of the cut; Enter opens all of it in the editor, Ctrl+End and three letters go to its
// end, Ctrl+S saves it, and the file read again holds exactly the record with the letters.
TEST_F(HugeRecordWindow, ShowsEditsAndSavesAManyLineRecordExactlyWhileTheWindowAnswers)
{
    const QString body = manyLines(3'000'000);
    ASSERT_GT(body.size(), mdlMain::LongestShownRecord);
    Answers answers;
    unlock({body});
    ASSERT_EQ(view.NoteCount(), 1);

    // Only the record's start is written at the unlock; the rest takes turns of the event loop.
    RichText &shown = *window->text;
    EXPECT_FALSE(shown.isComplete());
    const int turnsBefore = answers.turns();
    ASSERT_TRUE(runUntil([&shown] { return shown.isComplete(); }));
    EXPECT_GT(answers.turns() - turnsBefore, 3) << "the view was written without giving the event loop a turn";

    // The view shows the record up to the last line break before its longest shown length,
    // then says how much follows.
    const qsizetype cut = QStringView(body).first(mdlMain::LongestShownRecord).lastIndexOf(u"\r\n");
    const QString notice = mdlLocalize::Translate(Msg::RecordShownCut, QString::number(body.size() - cut));
    const QString viewText = shown.text();
    EXPECT_TRUE(viewText.startsWith(body.first(cut) + QStringLiteral("\r\n") + notice));
    EXPECT_LT(viewText.size(), body.size());

    // The editor holds the whole record.
    shown.setFocus();
    shown.setSelStart(5);
    QTest::keyClick(&shown, Qt::Key_Return);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    RichText &editor = *window->txtEdit;
    ASSERT_TRUE(editor.text().startsWith(body));
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&editor, QStringLiteral("xyz"));
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    // The empty last line the editor keeps takes the letters.
    const QString typed = body + QStringLiteral("\r\nxyz");
    EXPECT_EQ(db.list.GetRecordText(RecordIndex(0)), typed);

    mdlMain::EndEdit();
    ASSERT_EQ(state.Mode, WindowMode::Main);
    db.ResetDatabaseState();
    state.Mode = WindowMode::Lock;
    mdlMain::OpenDatabase(path(), Password, true);
    ASSERT_EQ(db.list.Records.size(), 1);
    EXPECT_EQ(db.list.GetRecordText(RecordIndex(0)), typed);
    // A generous bound on answering at all: the window never stopped answering for long.
    EXPECT_LT(answers.longestGapMs(), 60000);
}

// Ctrl+End pressed at once after Enter opened a record of millions of characters in the editor,
// while the editor still lays the record out: the key waits for the layout, which goes on between
// events, and the letters typed after it land at the very end; Ctrl+S saves them.
TEST_F(HugeRecordWindow, CtrlEndAtOnceInTheEditorWaitsForItsLayoutAndTheLettersLandAtTheEnd)
{
    const QString body = manyLines(3'000'000);
    unlock({body});
    RichText &shown = *window->text;
    shown.setFocus();
    shown.setSelStart(5);
    QTest::keyClick(&shown, Qt::Key_Return);
    ASSERT_EQ(state.Mode, WindowMode::Edit);
    RichText &editor = *window->txtEdit;
    const int characters = editor.document()->characterCount();
    int turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&editor, QStringLiteral("xyz"));
    // Reading the text would carry the keys out at once: the document's size tells when they are.
    const int turnsAtKeys = turns;
    ASSERT_TRUE(runUntil([&] { return editor.document()->characterCount() >= characters + 3; }));
    EXPECT_GT(turns - turnsAtKeys, 0) << "the keys were carried out without the event loop turning";
    // The letters land where they do without the wait, the caret after them and the empty line
    // the editor keeps at the end below them; the save drops that line.
    const QString typed = body + QStringLiteral("\r\nxyz");
    const QString text = editor.text();
    EXPECT_TRUE(text == typed + QStringLiteral("\r\n")) << "ends in " << text.right(24).toStdString();
    EXPECT_EQ(editor.selStart(), typed.size());
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(db.list.GetRecordText(RecordIndex(0)), typed);
}

// A record longer than the editor takes: Enter on it leaves the list shown, says why in the
// status line, and the record stays as it was.
TEST_F(HugeRecordWindow, TheEditorRefusesARecordLongerThanItTakesAndSaysWhy)
{
    const QString body = QStringLiteral("Too long\r\n") + QString(mdlMain::LongestEditedRecord, u'a');
    unlock({body, QStringLiteral("Short one")});
    ASSERT_EQ(view.NoteCount(), 2);
    const QStringList before = db.list.Records;
    db.CurrentRecord = 0;
    RichText &shown = *window->text;
    shown.setFocus();
    const int start = view.model().RecStart[0];
    ASSERT_GE(start, 0);
    shown.setSelStart(start + 2);
    QTest::keyClick(&shown, Qt::Key_Return);
    EXPECT_EQ(state.Mode, WindowMode::Main);
    // The reason waits for the record count the list holds on the line, then stays.
    const QString reason = mdlLocalize::Translate(Msg::RecordTooLongToEdit, QString::number(body.size()),
                                                  QString::number(mdlMain::LongestEditedRecord));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->lblInfo->text() == reason; }, 10000))
        << window->lblInfo->text().toStdString();
    EXPECT_EQ(db.list.Records, before);
}

} // namespace
