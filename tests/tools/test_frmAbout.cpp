/*
 * Drives the about box through Form_Load with clsVersion objects in three states and checks the
 * label texts, the pages its links open and how it closes. The fixture shows one form per test
 * over a FakeDesktop whose shell records each opened URL in order, so tests assert on that list
 * instead of a browser. Form_Load may be called again on the same form, and the last call decides
 * what the labels show and where the download line leads.
 */
#include "tools/frmAbout.h"

#include "BuildSettings.h"
#include "common/FakeDesktop.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsVersion.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QUrl Home(QStringLiteral("https://korvanlet.example"));

class frmAboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is loaded before the form is built, so its labels and the Translate calls
        // in the tests give the same strings.
        mdlLocalize::LoadLanguage(0);
        form = new frmAbout;
        form->show();
    }
    // The form can delete itself when closed, as in the background-click test; the QPointer then
    // reads null and deleting null does nothing.
    void TearDown() override { delete form.data(); }

    TestSupport::FakeDesktop desktop;
    QPointer<frmAbout> form;
};

TEST_F(frmAboutTest, LinesFollowTheUpdateCheck)
{
    // Read sets Checked, so newer and latest differ only by what the file said: 3.1.0 is above the
    // running version, 3.0.302 equals it.
    clsVersion unchecked(QStringLiteral("3.0.302"), Home);
    clsVersion newer(QStringLiteral("3.0.302"), Home);
    ASSERT_TRUE(newer.Read(QStringLiteral("version: 3.1.0\ndownloadlink: https://korvanlet.example/get")));
    clsVersion latest(QStringLiteral("3.0.302"), Home);
    ASSERT_TRUE(latest.Read(QStringLiteral("version: 3.0.302")));

    // When an update exists the last-version line is the translated message plus a colon and
    // NewVer; the other labels stay the same in every state.
    const struct {
        const char *name;
        const clsVersion &version;
        QString lastVersionLine;
    } cases[] = {
        {"not checked", unchecked, mdlLocalize::Translate(Msg::LookForNewerVersion)},
        {"newer found", newer, mdlLocalize::Translate(Msg::NewVersionAvailable) + QStringLiteral(": 3.1.0")},
        {"running the latest", latest, mdlLocalize::Translate(Msg::LatestVersion)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->Form_Load(c.version);
        EXPECT_EQ(form->lblLastVer->text(), c.lastVersionLine);
        EXPECT_EQ(form->lblVer->text(), mdlLocalize::Translate(Msg::Version) + QStringLiteral(": 3.0.302"));
        EXPECT_EQ(form->lblCopy->text(), mdlLocalize::Translate(Msg::Copyright));
        EXPECT_EQ(form->lblFeedback->text(), mdlLocalize::Translate(Msg::SendFeedback));
        EXPECT_FALSE(form->lblLastVer->text().isEmpty());
    }
    // The site label shows only the host part of the site URL.
    EXPECT_EQ(form->lblSite->text(), QUrl(QString::fromUtf8(BuildSettings::SiteUrl)).host());
}

TEST_F(frmAboutTest, LinksOpenTheirPagesAndLeaveTheBoxOpen)
{
    clsVersion newer(QStringLiteral("3.0.302"), Home);
    ASSERT_TRUE(newer.Read(QStringLiteral("version: 3.1.0\ndownloadlink: https://korvanlet.example/get")));
    form->Form_Load(newer);
    // Clicks are recorded in order: download, feedback, site, and none of them closes the box.
    QTest::mouseClick(form->lblLastVer, Qt::LeftButton);
    QTest::mouseClick(form->lblFeedback, Qt::LeftButton);
    QTest::mouseClick(form->lblSite, Qt::LeftButton);
    EXPECT_EQ(desktop.shell->opened,
              (QList<QUrl>{QUrl(QStringLiteral("https://korvanlet.example/get")),
                           QUrl(QString::fromUtf8(BuildSettings::FeedbackUrl)),
                           QUrl(QString::fromUtf8(BuildSettings::SiteUrl))}));
    EXPECT_TRUE(form->isVisible());

    // Before any check the download line leads to the home page.
    desktop.shell->opened.clear();
    // A fresh object still has Home as its download link from the constructor, so the line opens
    // it.
    form->Form_Load(clsVersion(QStringLiteral("3.0.302"), Home));
    QTest::mouseClick(form->lblLastVer, Qt::LeftButton);
    EXPECT_EQ(desktop.shell->opened, QList<QUrl>{Home});
}

// The about box holds the download link to the same check as the tray's balloon: a link with a
// user name or password, or off the maker's site, opens the home page instead.
TEST_F(frmAboutTest, DownloadLinkOffTheSiteOrWithUserInfoOpensTheHomePage)
{
    // kept marks the only link that passes: https on the exact home host with no user info and the
    // default port.
    const struct {
        const char *link;
        bool kept;
    } cases[] = {
        {"https://korvanlet.example/dl", true},
        {"https://user:pw@korvanlet.example/dl", false},
        {"https://user@korvanlet.example/dl", false},
        {"http://korvanlet.example/dl", false},
        {"https://korvanlet.example:8443/dl", false},
        {"https://korvanlet.example.evil.example/dl", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = QString::fromLatin1(c.link);
        clsVersion read(QStringLiteral("3.0.302"), Home);
        ASSERT_TRUE(read.Read(QStringLiteral("version: 3.1.0\ndownloadlink: ") + link));
        // Also a link that did not come through Read.
        clsVersion given(QStringLiteral("3.0.302"), Home);
        // Set directly, without Read, so the same expectation shows the form applies the check
        // itself.
        given.DownloadLink = link;
        for (const clsVersion *version : {&read, &given}) {
            desktop.shell->opened.clear();
            form->Form_Load(*version);
            QTest::mouseClick(form->lblLastVer, Qt::LeftButton);
            EXPECT_EQ(desktop.shell->opened, QList<QUrl>{c.kept ? QUrl(link) : Home});
        }
    }
}

TEST_F(frmAboutTest, ClickOnTheBackgroundCloses)
{
    form->Form_Load(clsVersion(QStringLiteral("3.0.302"), Home));
    QTest::mouseClick(form->Image1, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Closing only schedules deletion; sending the deferred-delete events runs it so the QPointer
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());

    auto *second = new frmAbout;
    QPointer<frmAbout> guard(second);
    second->show();
    // A click on the form itself, away from the labels, closes it too and opens no page.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(desktop.shell->opened.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(frmAboutTest, VersionTextFromTheNetworkIsPlainText)
{
    clsVersion newer(QStringLiteral("3.0.302"), Home);
    // Read keeps everything after the first colon, markup included, and the label must show it as
    // plain text so the markup appears literally.
    ASSERT_TRUE(newer.Read(QStringLiteral("version: 3.1.0.<img src=x>")));
    form->Form_Load(newer);
    EXPECT_EQ(form->lblLastVer->textFormat(), Qt::PlainText);
    EXPECT_TRUE(form->lblLastVer->text().endsWith(QStringLiteral("<img src=x>")));
}

} // namespace
