/*
 * Checks clsVersion, which holds the running version and a home page, reads a published file of
 * name: value lines and sets NewVer, Description, DownloadLink, NeedUpdate, Beta and Checked from
 * it. Each case builds a fresh object through running(), so one Read cannot colour the next,
 * except in the test that reads twice to show what a failed Read keeps after a good one.
 * CompareVer is tested on its own as a static function giving -1, 0 or 1.
 */
#include "tools/clsVersion.h"

#include <gtest/gtest.h>

namespace {

const QUrl Home(QStringLiteral("https://korvanlet.example"));

// Builds an object as if the given version were running, with Home as the fallback download page.
clsVersion running(const char *version)
{
    return clsVersion(QString::fromLatin1(version), Home);
}

TEST(clsVersion, StartsUncheckedWithTheHomePageAsDownloadLink)
{
    const clsVersion version = running("3.0.302");
    EXPECT_EQ(version.CurVer, QStringLiteral("3.0.302"));
    EXPECT_FALSE(version.Checked);
    EXPECT_FALSE(version.NeedUpdate);
    EXPECT_EQ(version.DownloadLink, Home.toString());

    // A default-built object takes its version from the build, so only its three-part shape is
    // checked and the test holds from one release to the next.
    const clsVersion built;
    EXPECT_EQ(built.CurVer.count(QLatin1Char('.')), 2) << built.CurVer.toStdString();
}

TEST(clsVersion, ReadsTheFileAndComparesWithTheRunningVersion)
{
    const QString file = QStringLiteral("version: 3.1.0\ndescription: Faster search\n"
                                        "downloadlink: https://korvanlet.example/get/3.1\n");
    struct Case {
        const char *runningVersion;
        bool needUpdate;
        bool beta;
    };
    // One published version against three running ones: an older one asks for an update, a newer
    // one is marked Beta without an update, an equal one gets neither, and Checked is set every
    // time.
    for (const Case &c : {Case{"3.0.302", true, false}, Case{"3.2.0", false, true}, Case{"3.1.0", false, false}}) {
        SCOPED_TRACE(c.runningVersion);
        clsVersion version = running(c.runningVersion);
        EXPECT_TRUE(version.Read(file));
        EXPECT_EQ(version.NewVer, QStringLiteral("3.1.0"));
        EXPECT_EQ(version.Description, QStringLiteral("Faster search"));
        EXPECT_EQ(version.DownloadLink, QStringLiteral("https://korvanlet.example/get/3.1"));
        EXPECT_EQ(version.NeedUpdate, c.needUpdate);
        EXPECT_EQ(version.Beta, c.beta);
        EXPECT_TRUE(version.Checked);
    }
}

TEST(clsVersion, OnlyALinkOnTheMakersSiteIsKept)
{
    const struct {
        const char *link;
        const char *expected;
    } cases[] = {
        {"https://korvanlet.example/download", "https://korvanlet.example/download"},
        {"https://KORVANLET.example/a?b=c", "https://korvanlet.example/a?b=c"},
        {"", "https://korvanlet.example"},
        {"https://elsewhere.example/korvanlet", "https://korvanlet.example"},
        {"https://korvanlet.example.evil.net/x", "https://korvanlet.example"},
        {"https://korvanlet.example@evil.net/x", "https://korvanlet.example"},
        {"http://korvanlet.example/download", "https://korvanlet.example"},
        {"https://korvanlet.example:8443/download", "https://korvanlet.example"},
        {"javascript:alert(1)", "https://korvanlet.example"},
        {"/relative/page", "https://korvanlet.example"},
    };
    // Comparing as QUrl lets the upper-case host match its lower-cased form. Only an https link on
    // the exact home host, with no user info and no port but the default, survives; relative
    // links, other schemes, look-alike hosts and empty values fall back to Home.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        clsVersion version = running("3.0.302");
        ASSERT_TRUE(version.Read(QStringLiteral("version: 3.1.0\ndownloadlink: %1").arg(QString::fromLatin1(c.link))));
        EXPECT_EQ(QUrl(version.DownloadLink), QUrl(QString::fromLatin1(c.expected)));
    }
    // With no downloadlink line the link set by the constructor stays.
    clsVersion withoutLink = running("3.0.302");
    ASSERT_TRUE(withoutLink.Read(QStringLiteral("version: 3.1.0")));
    EXPECT_EQ(withoutLink.DownloadLink, Home.toString());
}

TEST(clsVersion, LinesAreSplitAtTheFirstColonAndTrimmed)
{
    clsVersion lf = running("3.0.302");
    clsVersion crlf = running("3.0.302");
    ASSERT_TRUE(lf.Read(QStringLiteral("  Version :  3.1.0  \nversion: 9.9.9\nno pair here\n"
                                       "downloadlink:https://korvanlet.example:443/x:y\nExtra: a:b\n")));
    ASSERT_TRUE(crlf.Read(QStringLiteral("  Version :  3.1.0  \r\nversion: 9.9.9\r\nno pair here\r\n"
                                         "downloadlink:https://korvanlet.example:443/x:y\r\nExtra: a:b\r\n")));
    // Both line endings must give the same result. Names are trimmed and matched without regard to
    // case, so the padded Version line counts and the later version line is ignored; the line with
    // no colon is dropped, which leaves three names in Params.
    for (const clsVersion *version : {&lf, &crlf}) {
        EXPECT_EQ(version->NewVer, QStringLiteral("3.1.0")) << "the first value of a name is kept";
        EXPECT_EQ(version->DownloadLink, QStringLiteral("https://korvanlet.example:443/x:y"));
        EXPECT_EQ(version->Param(QStringLiteral("EXTRA")), QStringLiteral("a:b"));
        EXPECT_EQ(version->Params.size(), 3);
    }
}

TEST(clsVersion, TwoPartVersionIsCheckedWithoutAFlag)
{
    // 3.1 against 3.0.302 compares as equal in CompareVer, so the file counts as read and checked
    // yet asks for no update and is not Beta.
    clsVersion version = running("3.0.302");
    EXPECT_TRUE(version.Read(QStringLiteral("version: 3.1")));
    EXPECT_EQ(version.NewVer, QStringLiteral("3.1"));
    EXPECT_TRUE(version.Checked);
    EXPECT_FALSE(version.NeedUpdate);
    EXPECT_FALSE(version.Beta);
}

TEST(clsVersion, FileWithoutVersionLeavesCheckedAsItWas)
{
    clsVersion version = running("3.0.302");
    EXPECT_FALSE(version.Read(QStringLiteral("description: nothing\n")));
    EXPECT_FALSE(version.Checked);
    EXPECT_FALSE(version.Read(QString()));
    EXPECT_FALSE(version.Checked);

    // After a good read that set NeedUpdate, a failed one keeps Checked true but clears NeedUpdate
    // and NewVer.
    ASSERT_TRUE(version.Read(QStringLiteral("version: 3.1.0")));
    EXPECT_TRUE(version.NeedUpdate);
    EXPECT_FALSE(version.Read(QStringLiteral("<html>error</html>")));
    EXPECT_TRUE(version.Checked);
    EXPECT_FALSE(version.NeedUpdate);
    EXPECT_TRUE(version.NewVer.isEmpty());
}

TEST(clsVersion, CompareVer)
{
    const struct {
        const char *a;
        const char *b;
        int expected;
    } cases[] = {
        {"1.10.0", "1.9.0", 1},
        {"1.2.3", "1.2.3.9", 0},
        {"3.1", "3.0.302", 0},
        {"a.b.c", "1.0.0", -1},
        {"3.0.302", "3.0.302", 0},
        {"3.0.301", "3.0.302", -1},
        {"22.0.0", "3.0.302", 1},    // no 32-bit overflow
        {"2147.0.0", "21.99.0", 1},
        {"99999999999999999999.0.0", "1.0.0", -1}, // too large to count: 0
        {"92233720369.0.0", "1.0.0", -1},          // the weighted sum overflows: 0
        {"1.100.0", "2.0.0", 0},
        {"", "1.0.0", 0},
    };
    // Beyond the plain cases these pin the edge rules: a fourth part makes no difference here, a
    // two-part or empty version ties, a non-numeric version ranks below 1.0.0, and a minor of 100
    // ties with the next major, so parts are not compared one by one.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(clsVersion::CompareVer(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected);
    }
}

} // namespace
