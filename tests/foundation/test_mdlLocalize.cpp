/*
 * Tests mdlLocalize on a small two-language file that each test writes to a fresh folder.
 * LoadLanguageFile picks one language column, Translate(Msg(n)) returns the text of line n with
 * placeholders filled, and LocalizeForm applies texts keyed by form, control and property to a
 * form's widgets and actions. TearDown loads no language, so no test leaves texts current for the
 * next; the last test shows LanguageTexts making another language current only inside use().
 */
#include "foundation/mdlLocalize.h"

#include "common/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using mdlLocalize::Translate;

// A language file with two languages in the program's format (TAB cells, CR LF lines).
const QStringList FixtureLines = {
    "\tEnglish\tРусский",                                   // 1: header
    "frmTest.Caption\tTest form\tТестовая форма",           // 2
    "\tOnly English\t",                                     // 3: empty second-language cell
    "\tHello\\nworld\tПривет\\nмир",                        // 4
    "\tHello\\n world\tПривет\\n мир",                      // 5
    "\t%2\tits own text",                                   // 6: copy of message 2
    "frmTest.cmdOk.Caption\tOK\tГотово",                    // 7
    "FRMTEST.cmdOk.caption\tSecond\tВторой",                // 8: same key, first line wins
    "frmTest.cmdOk.ToolTipText\tConfirm\tПодтвердить",      // 9
    "\tValue %1 and %2\tЗначение %1 и %2",                  // 10
    "",                                                     // 11: no message
    "\t%13\tforward",                                       // 12: reference to a later line
    "frmTest.lblArr.Caption\tShared\tОбщий",                // 13
    "frmTest.mnuFile.Caption\tFile\tФайл",                  // 14
    "\t%",                                                  // 15: a lone percent sign
};

QByteArray utf16Le(const QString &text, bool byteOrderMark)
{
    // The mark is the character U+FEFF, and every code unit is written low byte first whatever the
    // host's byte order.
    QString all = byteOrderMark ? QString(QChar(0xFEFF)) + text : text;
    QByteArray bytes(all.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(all.utf16(), all.size(), bytes.data());
    return bytes;
}

class LocalizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("localize.txt");
        // Lines joined by CR LF with a final CR LF and the mark, as the program's file has them.
        ASSERT_TRUE(TestSupport::writeAll(path, utf16Le(FixtureLines.join("\r\n") + "\r\n", true)));
    }
    void TearDown() override { mdlLocalize::LoadLanguageFile(QString(), 0); }

    QTemporaryDir dir;
    QString path;
};

TEST_F(LocalizeTest, LanguageNamesComeFromTheHeader)
{
    mdlLocalize::LoadLanguageFile(path, 0);
    EXPECT_EQ(mdlLocalize::LanguageList(), (QStringList{"English", "Русский"}));
}

TEST_F(LocalizeTest, MessagesPerLanguage)
{
    const struct {
        int language;
        int message;
        QString text;
    } cases[] = {
        {0, 2, "Test form"},
        {1, 2, "Тестовая форма"},
        {1, 3, "Only English"},           // empty cell falls back to the first language
        {7, 2, "Test form"},              // language beyond the file's columns
        {-1, 2, "Test form"},             // damaged language setting
        {0, 4, "Hello\r\nworld"},         // "\n" and "\n " give the same line break
        {0, 5, "Hello\r\nworld"},
        {1, 5, "Привет\r\nмир"},
        {0, 6, "Test form"},              // a reference wins over the line's own cells
        {1, 6, "Тестовая форма"},
        {0, 11, ""},                      // empty line
        {0, 12, "frmTest.lblArr.Caption\tShared\tОбщий"}, // a forward reference gets the raw line
        {0, 15, "%"},
        {0, 0, ""},
        {0, -3, ""},
        {0, 99, ""},
    };
    for (const auto &c : cases) {
        mdlLocalize::LoadLanguageFile(path, c.language);
        EXPECT_EQ(Translate(Msg(c.message)), c.text) << "language " << c.language << " message " << c.message;
    }
}

TEST_F(LocalizeTest, FileWithoutByteOrderMarkReadsTheSame)
{
    // Written without the mark and without a final CR LF, yet it reads the same.
    ASSERT_TRUE(TestSupport::writeAll(path, utf16Le(FixtureLines.join("\r\n"), false)));
    mdlLocalize::LoadLanguageFile(path, 1);
    EXPECT_EQ(mdlLocalize::LanguageList().value(0), "English");
    EXPECT_EQ(Translate(Msg(2)), "Тестовая форма");
}

TEST_F(LocalizeTest, MissingFileLeavesEveryTextEmpty)
{
    mdlLocalize::LoadLanguageFile(path, 0);
    // A missing file also clears what the earlier load gave.
    mdlLocalize::LoadLanguageFile(dir.filePath("missing.txt"), 0);
    EXPECT_TRUE(mdlLocalize::LanguageList().isEmpty());
    EXPECT_EQ(Translate(Msg(2)), "");
}

TEST_F(LocalizeTest, PlaceholdersAreReplacedOneAfterAnother)
{
    mdlLocalize::LoadLanguageFile(path, 0);
    EXPECT_EQ(Translate(Msg(10)), "Value %1 and %2");
    // Each argument fills the next placeholder in turn: with "%2" first the text becomes "Value %2
    // and %2", and "b" then fills both. Numbers become text, and arguments beyond the placeholders
    // are ignored.
    EXPECT_EQ(Translate(Msg(10), "a"), "Value a and %2");
    EXPECT_EQ(Translate(Msg(10), "%2", "b"), "Value b and b");
    EXPECT_EQ(Translate(Msg(10), 64, QString("x")), "Value 64 and x");
    EXPECT_EQ(Translate(Msg(10), "a", "b", "c", "d", "e", "f", "g", "h"), "Value a and b");
}

TEST_F(LocalizeTest, LocalizeFormAppliesTextsAndCanBeRepeatedAfterALanguageChange)
{
    QWidget form;
    form.setObjectName("frmTest");
    form.setWindowTitle("design title");
    auto *cmdOk = new QPushButton("Ok design", &form);
    cmdOk->setObjectName("cmdOk");
    cmdOk->setToolTip("tip design");
    // A design text of % plus a number names a message, so "%10" becomes message 10, while "%abc"
    // stays as written.
    auto *lblNumber = new QLabel("%10", &form);
    lblNumber->setObjectName("lblNumber");
    auto *lblPercent = new QLabel("%abc", &form);
    lblPercent->setObjectName("lblPercent");
    auto *lblEmpty = new QLabel(&form);
    lblEmpty->setObjectName("lblArr");
    // Three labels share the name lblArr; every one with a designed text takes
    // frmTest.lblArr.Caption.
    QLabel *lblArr[2] = {new QLabel("one", &form), new QLabel("two", &form)};
    for (QLabel *label : lblArr)
        label->setObjectName("lblArr");
    auto *txtName = new QLineEdit("typed", &form);
    txtName->setObjectName("txtName");
    auto *menu = new QMenu(&form);
    // The action sits inside a menu owned by the form and is still found by its object name.
    QAction *mnuFile = menu->addAction("File design");
    mnuFile->setObjectName("mnuFile");

    mdlLocalize::LoadLanguageFile(path, 0);
    mdlLocalize::LocalizeForm(&form);
    EXPECT_EQ(form.windowTitle(), "Test form");
    EXPECT_EQ(cmdOk->text(), "OK");
    EXPECT_EQ(cmdOk->toolTip(), "Confirm");
    EXPECT_EQ(lblNumber->text(), "Value %1 and %2");
    EXPECT_EQ(lblPercent->text(), "%abc");
    EXPECT_EQ(lblEmpty->text(), "") << "an empty designed caption is left alone";
    EXPECT_EQ(lblArr[0]->text(), "Shared");
    EXPECT_EQ(lblArr[1]->text(), "Shared");
    // The line edit has no key in the file and keeps its typed text.
    EXPECT_EQ(txtName->text(), "typed");
    EXPECT_EQ(mnuFile->text(), "File");

    mdlLocalize::LoadLanguageFile(path, 1);
    mdlLocalize::LocalizeForm(&form);
    EXPECT_EQ(form.windowTitle(), "Тестовая форма");
    EXPECT_EQ(cmdOk->text(), "Готово");
    EXPECT_EQ(cmdOk->toolTip(), "Подтвердить");
    EXPECT_EQ(lblNumber->text(), "Значение %1 и %2");
    EXPECT_EQ(lblArr[1]->text(), "Общий");
    EXPECT_EQ(mnuFile->text(), "Файл");

    // Without a language every control shows its design again; the title keeps the last one.
    mdlLocalize::LoadLanguageFile(QString(), 0);
    // The first call must have kept the designed texts for them to come back; lblNumber's design,
    // %10, now names a message with no text, so it shows nothing.
    mdlLocalize::LocalizeForm(&form);
    EXPECT_EQ(form.windowTitle(), "Тестовая форма");
    EXPECT_EQ(cmdOk->text(), "Ok design");
    EXPECT_EQ(cmdOk->toolTip(), "tip design");
    EXPECT_EQ(lblNumber->text(), "");
    EXPECT_EQ(lblArr[0]->text(), "one");
    EXPECT_EQ(mnuFile->text(), "File design");
}

} // namespace

namespace {

// Another language's texts are current only inside their use; the program's language is current
// again afterwards, and the same texts serve the next use.
TEST(LanguageTexts, AreCurrentOnlyWhileInUse)
{
    // Loads each language in turn to get both texts of one message; ASSERT_NE stops the test if
    // they match, since the checks below could not tell them apart.
    mdlLocalize::LoadLanguage(0);
    const QString english = mdlLocalize::Translate(Msg::PasswordChanged);
    mdlLocalize::LoadLanguage(1);
    const QString russian = mdlLocalize::Translate(Msg::PasswordChanged);
    mdlLocalize::LoadLanguage(0);
    ASSERT_NE(english, russian);

    // Holds language 1's texts, built once, without changing what Translate returns outside use().
    mdlLocalize::LanguageTexts texts(1);
    QString inside;
    texts.use([&inside] { inside = mdlLocalize::Translate(Msg::PasswordChanged); });
    EXPECT_EQ(inside, russian);
    EXPECT_EQ(mdlLocalize::Translate(Msg::PasswordChanged), english);
    // Used again, the same texts.
    texts.use([&inside] { inside = mdlLocalize::Translate(Msg::PasswordChanged); });
    EXPECT_EQ(inside, russian);
    EXPECT_EQ(mdlLocalize::Translate(Msg::PasswordChanged), english);
}

} // namespace
