/*
 * Checks how help pages are addressed and opened. HelpAddress builds a file URL from a folder, a
 * language number and a topic, and ShowHelp opens that URL through the recording desktop shell,
 * taking the language from the Lang setting. A last test reads the installed page of every listed
 * language and looks for the anchors of known topics.
 */
#include "app/mdlMain_help.h"

#include "app/AppContext.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include "common/FakeDesktop.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(HelpAddress, FileUrlWithLanguageAndTopic)
{
    // Language 0 maps to help1.html and language 1 to help2.html. A null or empty topic still
    // leaves a trailing "#".
    const struct {
        int language;
        QString topic;
        QString expected;
    } cases[] = {
        {0, QStringLiteral("backup"), QStringLiteral("file:///opt/korvanlet/help1.html#backup")},
        {0, QString(), QStringLiteral("file:///opt/korvanlet/help1.html#")},
        {0, QStringLiteral(""), QStringLiteral("file:///opt/korvanlet/help1.html#")},
        {1, QStringLiteral("Settings"), QStringLiteral("file:///opt/korvanlet/help2.html#Settings")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mdlMain::HelpAddress(QStringLiteral("/opt/korvanlet"), c.language, c.topic).toString(), c.expected)
            << c.language << " " << c.topic.toStdString();
    // In the fully encoded form, a blank in the folder becomes %20.
    EXPECT_EQ(mdlMain::HelpAddress(QStringLiteral("/opt/my progs"), 0, QString()).toString(QUrl::FullyEncoded),
              QStringLiteral("file:///opt/my%20progs/help1.html#"));
}

class HelpFixture : public ::testing::Test {
protected:
    TestSupport::FakeDesktop desktop;
    AppContextGuard ctx;
    SettingsStore &store = ctx->settings;
};

TEST_F(HelpFixture, ShowHelpOpensThePageOfTheChosenLanguageAtItsTopic)
{
    // "x" is not a number, so the Lang setting falls back to the first page, help1.html.
    const struct {
        QString lang;
        QString topic;
        QString page;
    } cases[] = {
        {QStringLiteral("0"), QStringLiteral("backup"), QStringLiteral("help1.html")},
        {QStringLiteral("1"), QStringLiteral("Settings"), QStringLiteral("help2.html")},
        {QStringLiteral("x"), QString(), QStringLiteral("help1.html")},
    };
    for (const auto &c : cases) {
        desktop.shell->opened.clear();
        mdlINI::Settings().set(QStringLiteral("Lang"), c.lang);
        mdlMain::ShowHelp(c.topic);
        ASSERT_EQ(desktop.shell->opened.size(), 1) << c.lang.toStdString();
        const QUrl opened = desktop.shell->opened.first();
        EXPECT_EQ(opened.toLocalFile(), api::ProgramFolder() + QLatin1Char('/') + c.page);
        EXPECT_EQ(opened.fragment(), c.topic);
    }
}

TEST(HelpPages, EveryLanguageHasAPageWithEveryTopic)
{
    mdlLocalize::LoadLanguage(0);
    const QStringList languages = mdlLocalize::LanguageList();
    ASSERT_GE(languages.size(), 2);
    for (int i = 0; i < languages.size(); ++i) {
        // Opens the real page in the program folder for each language index.
        QFile page(mdlMain::HelpAddress(api::ProgramFolder(), i, QString()).toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << languages[i].toStdString();
        const QString html = QString::fromUtf8(page.readAll());
        for (const char *anchor : {"id=\"Settings\"", "id=\"backup\"", "id=\"keys\"", "id=\"reminders\""})
            EXPECT_TRUE(html.contains(QLatin1String(anchor))) << languages[i].toStdString() << " " << anchor;
    }
}

} // namespace
