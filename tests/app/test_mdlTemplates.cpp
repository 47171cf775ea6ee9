/*
 * Tests for the templates module: parsing a templates file into a list, finding templates by name,
 * hot key or body, walking the ring of templates from the template button, working out where a
 * named value goes, and expanding the {Generate} and {Now} placeholders. Each test gets a fresh
 * application context from the fixture. The fixture's editor is installed as the window side, so
 * every insertion lands in text the test can read back. The main clock is fixed at 0. The
 * templates clock reads the fixture's `now`. The password generator returns a run of 'x' as long
 * as asked, so lengths can be checked exactly.
 */
#include "app/mdlTemplates.h"

#include "app/AppContext.h"
#include "app/WindowSide.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "foundation/Crypto.h"
#include "foundation/RichText.h"
#include "foundation/VbDate.h"
#include "foundation/api_paths.h"
#include "foundation/mdlLocalize.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace mdlTemplates;

// Test literals are UTF-8, so bytes beyond ASCII become single letters and not Latin-1 pairs.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.Mode = WindowMode::Edit;
        main.clock = [] { return 0.0; };
        // The lambda reads `now` at each call, so a test moves the templates clock by assigning
        // `now` before the call.
        state.clock = [this] { return now; };
        state.generatePassword = [](int length) { return QString(length, u'x'); };
    }
    void Load(const char *fileText) { state.Templates = ParseTemplates(S(fileText)); }

    AppContextGuard ctx;
    TemplatesState &state = ctx->templates;
    MainState &main = ctx->main;
    RichText editor;
    const WindowSideGuard side{WindowSide{.editor = &editor}};
    double now = 100.0;
};

TEST_F(TemplatesTest, ParsingHeadersBodiesAndSeparators)
{
    // Text before the first header is ignored, and spaces around the header fields are trimmed. A
    // body line ending in a colon gains a space, and trailing empty lines are dropped. Ids count
    // every header seen, including the dropped duplicate "[bank]" and the unclosed "[broken". That
    // is why "Empty" ends up at 9 and not 7.
    Load("ignored\r\n[Login | L]\r\n URL:\r\nLogin:\r\n\r\n[-][-]\r\n[Bank|B|1]Account:\r\n[bank]dup\r\n"
         "[Card|K|true] Number: 1234 \r\n[broken\r\n[Empty]");
    const QList<clsTemplate> &t = state.Templates;
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[0].Name, QStringLiteral("Login"));
    EXPECT_EQ(t[0].Caption, QStringLiteral("Login (Ctrl+L)"));
    EXPECT_EQ(t[0].Body, QStringLiteral("URL: \r\nLogin: "));
    EXPECT_EQ(t[0].id, 2);
    EXPECT_TRUE(t[1].IsSeparator());
    EXPECT_TRUE(t[2].IsSeparator());
    EXPECT_EQ(t[2].id, 4);
    EXPECT_EQ(t[3].pn, QStringLiteral("Account"));
    EXPECT_EQ(t[3].Body, QStringLiteral("Account: "));
    EXPECT_EQ(t[4].pn, QStringLiteral("Number"));
    EXPECT_EQ(t[4].pv, QStringLiteral("1234"));
    EXPECT_EQ(t[4].id, 7);
    EXPECT_EQ(t[5].Name, QStringLiteral("Empty"));
    EXPECT_TRUE(t[5].Body.isEmpty());

    // Passing true leaves out Bank and Card, the two templates whose header has a third field.
    // Each menu item pairs an id with its caption, and a separator's caption is "-".
    EXPECT_EQ(TemplateMenuItems(true),
              QList<TemplateMenuItem>({{2, S("Login (Ctrl+L)")}, {3, S("-")}, {4, S("-")}, {9, S("Empty")}}));
    EXPECT_EQ(TemplateMenuItems(false).size(), 6);
    // Leading and trailing blank lines and spaces are ignored when text is matched against a body.
    EXPECT_EQ(TemplateIdOfText(QStringLiteral(" \r\nURL: \r\nLogin: \r\n")), 2);
    // Names match without regard to case, but a hot key matches only in its own case: "K" finds
    // Card, while "k" finds nothing.
    EXPECT_EQ(FindTemplate(QStringLiteral("BANK"))->id, 5);
    EXPECT_EQ(FindTemplate(QStringLiteral("K"))->Name, QStringLiteral("Card"));
    EXPECT_EQ(FindTemplate(QStringLiteral("k")), nullptr);
    EXPECT_EQ(FindTemplate(QString()), nullptr);
}

// A later template whose name equals an earlier one without regard to case is dropped, letters
// beyond ASCII included; names that only look alike are kept.
TEST_F(TemplatesTest, LaterTemplateOfTheSameNameIsDroppedWithoutRegardToCase)
{
    Load("[\xc3\x84rger]a\r\n[\xc3\xa4RGER]b\r\n[\xd0\x91\xd0\xb0\xd0\xbd\xd0\xba]c\r\n"
         "[\xd0\xb1\xd0\x90\xd0\x9d\xd0\x9a]d\r\n[Arger]e\r\n[-]\r\n[-]\r\n");
    QStringList kept;
    for (const clsTemplate &t : state.Templates)
        kept.append(t.IsSeparator() ? t.Caption : t.Name + u'=' + t.Body);
    // The two "[-]" entries both stay, so the rule for equal names does not apply to separators.
    EXPECT_EQ(kept, (QStringList{S("\xc3\x84rger=a"), S("\xd0\x91\xd0\xb0\xd0\xbd\xd0\xba=c"), S("Arger=e"),
                                 S("-"), S("-")}));
}

TEST_F(TemplatesTest, NumericNameIsAMessage)
{
    // A name made of a number is replaced by the translated message, and the hot key is still
    // added to the caption.
    Load("[25|N]Body");
    ASSERT_EQ(state.Templates.size(), 1);
    EXPECT_EQ(state.Templates[0].Name, mdlLocalize::Translate(Msg::Note));
    EXPECT_EQ(state.Templates[0].Caption, mdlLocalize::Translate(Msg::Note) + QStringLiteral(" (Ctrl+N)"));
}

TEST_F(TemplatesTest, RingCyclesByPositionPastSeparators)
{
    // Positions run A=0, two separators at 1 and 2, B=3, C=4. Empty text gives the first template,
    // text matching one gives the next non-separator after it, and the last wraps to 0. Text
    // matching nothing gives -1, and so does a list with nothing but separators.
    Load("[A]a:\r\n[-][-][B]b:\r\n[C]c:\r\n");
    EXPECT_EQ(RingPosition(QString()), 0);
    EXPECT_EQ(RingPosition(QStringLiteral("a:")), 3);
    EXPECT_EQ(RingPosition(QStringLiteral("b:")), 4);
    EXPECT_EQ(RingPosition(QStringLiteral("c:")), 0);
    EXPECT_EQ(RingPosition(QStringLiteral("other")), -1);
    Load("[-]");
    EXPECT_EQ(RingPosition(QString()), -1);
}

TEST_F(TemplatesTest, TemplateButtonWalksTheRingWithoutMarkingTheRecord)
{
    // The connected handler records any edit made while IgnoreEditChange is clear. The ring walk
    // must make none of those, while the later named insertion must.
    Load("[Login]URL:\r\nLogin:\r\n[-][Card]Number:\r\n[Blank]");
    bool changedWhileIgnored = false;
    QObject::connect(&editor, &RichText::charactersChanged,
                     [&] { changedWhileIgnored = changedWhileIgnored || !state.IgnoreEditChange; });
    InsertTemplate(QString());
    EXPECT_EQ(editor.text(), QStringLiteral("URL: \r\nLogin: "));
    // The caret stands after "URL: ", where the first value is typed.
    EXPECT_EQ(editor.selStart(), 5);
    InsertTemplate(QString());
    EXPECT_EQ(editor.text(), QStringLiteral("Number: "));
    InsertTemplate(QString());
    EXPECT_EQ(editor.text(), QString());
    InsertTemplate(QString());
    EXPECT_EQ(editor.text(), QStringLiteral("URL: \r\nLogin: "));
    EXPECT_FALSE(changedWhileIgnored);
    EXPECT_FALSE(state.IgnoreEditChange);

    // Other text stays; the named template follows after an empty line.
    editor.setText(QStringLiteral("my note"));
    InsertTemplate(QStringLiteral("card"));
    EXPECT_EQ(editor.text(), QStringLiteral("my note\r\n\r\nNumber: "));
    // "my note" plus two line breaks is 11 characters, and "Number: " is 8 more, so the caret
    // lands at 19.
    EXPECT_EQ(editor.selStart(), 19);
    EXPECT_TRUE(changedWhileIgnored);
}

TEST_F(TemplatesTest, ParamInsertionTable)
{
    struct Case {
        bool selection;
        const char *before;
        const char *after;
        const char *value;
        const char *text;
        int caret;
    };
    // In every case the caret is where the value begins: 10 plus the length of whatever precedes
    // it. For example, 10+2+7=19 when a line break and "Login: " lead. With a selection or with
    // text before, only the value itself is inserted when there is one. Text after the caret gets
    // a line break after the value, but not when the value is empty.
    const Case cases[] = {
        {true, "", "", "v", "v", 10},
        {true, "", "", "", "Login: ", 17},
        {false, " ", "  ", "v", "Login: v", 17},
        {false, "", "rest", "v", "Login: v\r\n", 17},
        {false, "", "rest", "", "Login: ", 17},
        {false, "abc", "", "v", "v", 10},
        {false, "abc", "", "", "\r\nLogin: ", 19},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ComputeParamInsertion(QStringLiteral("Login"), S(c.value), c.selection, S(c.before), S(c.after), 10),
                  (ParamInsertion{S(c.text), c.caret}))
            << c.before << "|" << c.after << "|" << c.value;
    }
}

TEST_F(TemplatesTest, GenerateGrowsWithinASecond)
{
    QList<qsizetype> lengths;
    bool generated = false;
    for (double t : {100.0, 100.3, 100.9, 101.5, 103.0, 103.2}) {
        now = t;
        lengths.append(ExpandValue(QStringLiteral("{Generate}"), generated).size());
        EXPECT_TRUE(generated);
    }
    // Each call less than a second after the previous one makes the password longer: 14, 18, 23,
    // 30. At 103.0 the gap is 1.5 s, so the length starts again at 14.
    EXPECT_EQ(lengths, QList<qsizetype>({14, 18, 23, 30, 14, 18}));
    EXPECT_EQ(ExpandValue(QStringLiteral("plain"), generated), QStringLiteral("plain"));
    EXPECT_FALSE(generated);
    // At the maximum length, a quick further call stays at the maximum and does not grow past it.
    state.GenerateLength = MaxGenerateLength;
    now = 103.4;
    EXPECT_EQ(ExpandValue(QStringLiteral("{Generate}"), generated).size(), MaxGenerateLength);
}

// Without clocks of their own, the generator and the main module read the program's clock, which
// the tests hold still.
TEST_F(TemplatesTest, SecondsSinceMidnightComeFromTheProgramClock)
{
    state.clock = nullptr;
    main.clock = nullptr;
    QTime at;
    // With both clocks cleared, seconds since midnight come from this date-time, and `at` is read
    // at each call.
    VbDate::setClock([&at] { return QDateTime(QDate(2031, 2, 3), at); });
    QList<qsizetype> lengths;
    bool generated = false;
    for (const QTime t : {QTime(10, 0, 0), QTime(10, 0, 0, 500), QTime(10, 0, 5)}) {
        at = t;
        lengths.append(ExpandValue(QStringLiteral("{Generate}"), generated).size());
    }
    const double mainClock = mdlMain::State().clock();
    // The clock is restored before the expectations, so a failed expectation cannot leave it fixed
    // for later tests.
    VbDate::setClock({});
    EXPECT_EQ(lengths, QList<qsizetype>({14, 18, 14}));
    // 10 h × 3600 + 5 s = 36005.
    EXPECT_EQ(mainClock, 36005.0);
}

TEST_F(TemplatesTest, NowIsTheClocksDateWithFourDigitYear)
{
    VbDate::setClock([] { return QDateTime(QDate(2031, 2, 3), QTime(9, 7, 0)); });
    bool generated = false;
    const QString value = ExpandValue(QStringLiteral("{Now}"), generated);
    VbDate::setClock({});
    EXPECT_TRUE(value.contains(QStringLiteral("2031"))) << value.toStdString();
    EXPECT_EQ(value, VbDate::GeneralDateText(VbDate::fromDateTime(QDate(2031, 2, 3), QTime(9, 7, 0))));
}

TEST_F(TemplatesTest, GenerateButtonWritesASelectedPasswordAndItsStrength)
{
    // Clearing the fake generator makes the real one produce the password, and it still has the
    // starting length of 14.
    state.generatePassword = {};
    editor.setText(QStringLiteral("Login: jane\r\n"));
    editor.setSelStart(13);
    InsertParam(QStringLiteral("Password*"), QStringLiteral("{Generate}"));
    const QString text = editor.text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Login: jane\r\nPassword*: "))) << text.toStdString();
    // "Login: jane\r\n" is 13 characters and "Password*: " is 11, so the password begins at 24.
    const QString password = text.mid(24);
    EXPECT_EQ(password.size(), 14);
    EXPECT_EQ(editor.selText(), password);
    // The status line shows the strength of exactly that password.
    EXPECT_EQ(main.Mode, WindowMode::Edit);
    EXPECT_GT(Crypto::PasswordStrength(password), 0);
}

TEST_F(TemplatesTest, ShippedTemplatesFileReads)
{
    // The file is read from the program folder, so this test depends on the shipped templates.txt
    // being there.
    LoadTemplates(QDir(api::ProgramFolder()).filePath(QStringLiteral("templates.txt")));
    ASSERT_GE(state.Templates.size(), 5);
    const clsTemplate *login = FindTemplate(QStringLiteral("Website login"));
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->Body.contains(QStringLiteral("Password*: ")));
    // The star of a field name is kept as part of the field name.
    EXPECT_EQ(FindTemplate(QStringLiteral("PIN code"))->pn, QStringLiteral("PIN*"));
}

} // namespace
