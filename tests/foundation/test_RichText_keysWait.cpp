// A key that needs the layout of a long new text far down (Ctrl+End, Ctrl+Shift+End) waits while
// the layout goes on between events, and the keys typed after it wait behind it: what was typed
// lands exactly where it would have without the wait, and the event loop turns meanwhile.
#include "foundation/RichText.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// About `characters` characters in lines of about 80.
QString longText(int characters)
{
    QString text;
    text.reserve(characters + 100);
    for (int i = 0; text.size() < characters; ++i)
        text += QStringLiteral("line %1 of words that run on to about eighty characters in all, more or less\r\n").arg(i);
    return text + QStringLiteral("last line");
}

TEST(RichTextKeysWait, KeysTypedAfterCtrlEndOnALongNewTextLandInOrder)
{
    const QString text = longText(1'500'000);
    const struct {
        const char *name;
        std::function<void(QWidget *)> keys;
        // What the control holds once the keys are done, and where the caret stands.
        QString expected;
        int caret;
    } cases[] = {
        {"Ctrl+End, then letters",
         [](QWidget *w) {
             QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(w, QStringLiteral("xyz"));
         },
         text + QStringLiteral("xyz"), int(text.size()) + 3},
        {"Ctrl+End, letters, Backspace, Ctrl+Home, letters",
         [](QWidget *w) {
             QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(w, QStringLiteral("xy"));
             QTest::keyClick(w, Qt::Key_Backspace);
             QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
             QTest::keyClicks(w, QStringLiteral("ab"));
         },
         QStringLiteral("ab") + text + QStringLiteral("x"), 2},
        {"Ctrl+Shift+End, then a letter over the selection",
         [](QWidget *w) {
             QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
             QTest::keyClicks(w, QStringLiteral("q"));
         },
         QStringLiteral("q"), 1},
    };
    RichText control;
    control.resize(500, 300);
    control.show();
    control.setFocus();
    int turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        control.setText(text);
        const int before = control.document()->characterCount();
        const int expectedCharacters = before - int(text.size()) + int(c.expected.size())
                                       - int(c.expected.count(QStringLiteral("\r\n")) - text.count(QStringLiteral("\r\n")));
        turns = 0;
        c.keys(&control);
        // The keys land from the event loop, once the layout has reached the end; reading the
        // text would carry them out at once, so the document's size tells when they have.
        QElapsedTimer clock;
        clock.start();
        while (control.document()->characterCount() != expectedCharacters && clock.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_GT(turns, 0) << "the keys were carried out without the event loop turning";
        EXPECT_EQ(control.text(), c.expected);
        EXPECT_EQ(control.selStart() + control.selLength(), c.caret);
    }
}

// A shortcut of the window pressed while keys wait finds the keys typed before it done.
TEST(RichTextKeysWait, AShortcutWhileKeysWaitComesAfterThem)
{
    const QString text = longText(1'500'000);
    QWidget window;
    auto *control = new RichText(&window);
    control->resize(500, 300);
    QAction save(&window);
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    window.addAction(&save);
    int caretAtSave = -1;
    QObject::connect(&save, &QAction::triggered, [&] { caretAtSave = control->selStart(); });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    control->setFocus();
    control->setText(text);
    QTest::keyClick(control, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(control, QStringLiteral("ab"));
    QTest::keyClick(control, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(caretAtSave, text.size() + 2);
    EXPECT_EQ(control->text(), text + QStringLiteral("ab"));
}

} // namespace
