/*
 * Tests frmPin, the form that shows the stored quick PIN when the right password is typed. The
 * fixture loads language 0 and points the database path, the PIN and the password kept for it at
 * the same database. check() types a password, presses Enter, runs the PIN timer and returns the
 * result label. A separate plain test checks the keyboard-layout button against the layouts the
 * fake desktop reports.
 */
#include "database/DatabaseState.h"
#include "database/ModelContext.h"
#include "common/FakeDesktop.h"
#include "foundation/api_desktop.h"
#include "foundation/mdlLocalize.h"
#include "tools/frmPin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class frmPinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdlLocalize::LoadLanguage(0);
        db.DatabasePath = QStringLiteral("/data/notes.dat");
        db.QuickPin = 5435;
        db.QuickPinPassword = QStringLiteral("password");
        db.QuickPinPath = db.DatabasePath;
        form = new frmPin;
    }
    void TearDown() override
    {
        // form is a QPointer, so data() is null if the form already deleted itself, and delete of
        // null does nothing.
        delete form.data();
    }

    QString check(const QString &typed)
    {
        form->txtPass->setText(typed);
        // Enter is clicked twice and the PIN timer must be running afterwards; the label is read
        // only after tmrPin_Timer has run and stopped it.
        form->cmdEnter->click();
        form->cmdEnter->click();
        EXPECT_TRUE(form->tmrPin.isActive());
        form->tmrPin_Timer();
        EXPECT_FALSE(form->tmrPin.isActive());
        return form->lblRet->text();
    }

    ModelContextGuard ctx;
    DatabaseState &db = ctx->database;
    QPointer<frmPin> form;
};

// The layout button shows only when there is another layout to switch to.
TEST(frmPinLayout, TheLayoutButtonShowsOnlyWithMoreThanOneLayout)
{
    TestSupport::FakeDesktop desktop;
    ModelContextGuard ctx;
    const struct {
        QList<int> layouts;
        bool shown;
    } rows[] = {{{1}, false}, {{}, false}, {{1, 2}, true}};
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.layouts.size());
        api::desktop().KeyboardLayouts = row.layouts;
        frmPin form;
        form.show();
        EXPECT_EQ(form.pctLO->isVisible(), row.shown);
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

TEST_F(frmPinTest, ShowsThePinOnlyForTheExactPassword)
{
    EXPECT_TRUE(form->lblRet->text().isEmpty());
    // The exact kept password gives the info text carrying 5435. A trailing space or a capital
    // letter gives the wrong-password text, so the comparison neither trims nor ignores case.
    EXPECT_EQ(check(QStringLiteral("password")), mdlLocalize::Translate(Msg::QuickPinInfo, 5435));
    // Another text leaves the old result until the next check.
    form->txtPass->setText(QStringLiteral("x"));
    EXPECT_EQ(form->lblRet->text(), mdlLocalize::Translate(Msg::QuickPinInfo, 5435));
    EXPECT_EQ(check(QStringLiteral("password ")), mdlLocalize::Translate(Msg::WrongPassword));
    EXPECT_EQ(check(QStringLiteral("Password")), mdlLocalize::Translate(Msg::WrongPassword));
    EXPECT_EQ(form->txtPass->echoMode(), QLineEdit::Password);
}

// No PIN is shown for another database, without a PIN, or without the password kept for it, each
// missing on its own, whatever is typed.
TEST_F(frmPinTest, NoPinOfAnotherDatabaseOrWithoutPinOrKeptPassword)
{
    // The first three rows each take away one condition: another path, PIN 0, or no kept password.
    // The last row takes away both PIN and password. Every row must give the wrong-password text,
    // even when an empty typed text meets an empty kept password.
    const struct {
        const char *path;
        int pin;
        const char *kept;
        const char *typed;
    } rows[] = {
        {"/data/other.dat", 5435, "password", "password"},
        {"/data/notes.dat", 0, "password", "password"},
        {"/data/notes.dat", 5435, "", ""},
        {"/data/notes.dat", 0, "", ""},
    };
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.path << " " << row.pin << " kept '" << row.kept << "'");
        db.DatabasePath = QString::fromUtf8(row.path);
        db.QuickPin = row.pin;
        db.QuickPinPassword = QString::fromUtf8(row.kept);
        EXPECT_EQ(check(QString::fromUtf8(row.typed)), mdlLocalize::Translate(Msg::WrongPassword));
        ++reached;
    }
    EXPECT_EQ(reached, 4);
}

} // namespace
