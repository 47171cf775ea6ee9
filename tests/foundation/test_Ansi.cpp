/*
 * Tests the conversion between text and single-byte code pages: which page a locale's language
 * picks, and how pages 1251 and 1252 map characters both ways. The fixture calls setCodePage(0)
 * after each test, so a page set by one test does not carry into the next.
 */
#include "foundation/Ansi.h"

#include <gtest/gtest.h>

namespace {

class AnsiTest : public ::testing::Test {
protected:
    void TearDown() override { Ansi::setCodePage(0); }
};

TEST_F(AnsiTest, CodePageChosenFromLocaleLanguage)
{
    const struct {
        const char *locale;
        int page;
    } cases[] = {{"ru_RU.UTF-8", 1251}, {"uk_UA", 1251}, {"pl_PL.UTF-8", 1250}, {"el_GR", 1253},
                 {"tr_TR", 1254},       {"he_IL", 1255}, {"ar_EG", 1256},       {"lv_LV", 1257},
                 {"en_US.UTF-8", 1252}, {"C", 1252},     {"", 1252}};
    // A language not in the list, "C" and an empty locale all get 1252.
    for (const auto &c : cases)
        EXPECT_EQ(Ansi::codePageForLocale(QString::fromLatin1(c.locale)), c.page) << c.locale;
}

TEST_F(AnsiTest, Cp1251RoundTripAndUnmappable)
{
    Ansi::setCodePage(1251);
    const QString text = QStringLiteral("пароль Ё№ abc");
    const QByteArray bytes = Ansi::toAnsi(text);
    ASSERT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xEF); // п
    EXPECT_EQ(Ansi::fromAnsi(bytes), text);
    EXPECT_EQ(Ansi::ansiCode(QChar(0x0401)), 0xA8); // Ё
    // The emoji is two UTF-16 code units, each its own '?', so four characters give four bytes.
    EXPECT_EQ(Ansi::toAnsi(QStringLiteral("é€😀")), QByteArray("?\x88??"));
}

TEST_F(AnsiTest, Cp1252MapsLatinAndTurnsCyrillicIntoQuestionMarks)
{
    Ansi::setCodePage(1252);
    EXPECT_EQ(Ansi::toAnsi(QStringLiteral("é€")), QByteArray("\xE9\x80"));
    EXPECT_EQ(Ansi::ansiCode(QChar(0x043F)), '?');
    EXPECT_EQ(Ansi::fromAnsi(QByteArray("\x80\xE9")), QStringLiteral("€é"));
    // 0x81 has no character in 1252.
    EXPECT_EQ(Ansi::fromAnsi(QByteArray("\x81")), QString(QChar(0xFFFD)));
}

} // namespace
