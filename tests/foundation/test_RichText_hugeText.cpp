// The rich-text control keeps the text it last read until its characters change, so that the
// editor's several reads of a huge record for one key cost one read: what it gives follows every
// change all the same.
#include "foundation/RichText.h"
#include "foundation/RichTextDocument.h"

#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Lines of about 80 characters, the first holding a lone CR, which the document keeps as a
// stand-in character of a format of its own.
QString lines(int count)
{
    QString text = QStringLiteral("first\rline");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("\r\nline %1 of words that run on to about eighty characters in all, more or less").arg(i);
    return text;
}

// The text the control gives equals the document's text read afresh after every kind of change:
// put in, typed, deleted, pasted, appended, undone, and formatted (which changes no character).
TEST(RichTextHugeText, TheTextFollowsEveryChangeOfTheDocument)
{
    RichText control;
    control.resize(400, 300);
    control.show();
    const struct {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        {"put in", [&] { control.setText(lines(300)); }},
        {"typed", [&] {
             control.setSelStart(3);
             QTest::keyClicks(&control, QStringLiteral("abc"));
         }},
        {"Backspace over the stand-in", [&] {
             control.setSelStart(6);
             QTest::keyClick(&control, Qt::Key_Backspace);
         }},
        {"a selection replaced", [&] {
             control.setSelection(10, 200);
             control.setSelText(QStringLiteral("new\r\ntext"));
         }},
        {"appended", [&] { control.appendText(QStringLiteral("\r\nat the end")); }},
        {"undone", [&] { control.undo(); }},
        {"every paragraph indented", [&] { control.setIndent(12); }},
        {"a selection over a stand-in bold and coloured", [&] {
             control.setText(QStringLiteral("a\rb\nc"));
             control.setSelection(0, 5);
             control.setSelBold(true);
             control.setSelColor(Qt::red);
         }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        // Read before the change, so that a text kept from then would show.
        static_cast<void>(control.text());
        c.change();
        EXPECT_EQ(control.text(), RichTextDocument::text(*control.document()));
    }
    EXPECT_EQ(control.text(), QStringLiteral("a\rb\nc"));
}

} // namespace
