#include "tools/frmBackup.h"

#include "common/FakeDesktop.h"
#include "common/TestSupport.h"
#include "database/Database.h"
#include "database/DatabaseState.h"
#include "database/ModelContext.h"
#include "foundation/VbDate.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class frmBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mdlLocalize::LoadLanguage(0);
        db.list.Records = {QStringLiteral("Note\t") + VbDate::DateToStamp(45000.5)};
        db.DatabasePath = dir.filePath(QStringLiteral("n.db"));
        db.MasterPassword = QStringLiteral("pw");
    }
    void TearDown() override
    {
        delete form.data();
    }

    void open()
    {
        // The status refresh is logged with what was true at that moment.
        const auto refresh = [this] {
            log << QStringLiteral("refresh (saved %1, open %2)")
                       .arg(QFile::exists(db.DatabasePath))
                       .arg(form != nullptr && form->isVisible());
        };
        form = new frmBackup(
            [this, refresh] {
                if (Database::WriteDatabase().result == Database::SaveResult::Saved)
                    refresh();
            },
            refresh, [this] { log << QStringLiteral("upload"); }, [this] { log << QStringLiteral("help"); });
        form->Form_Load();
        form->show();
    }

    TestSupport::FakeDesktop desktop;
    QTemporaryDir dir;
    ModelContextGuard ctx;
    DatabaseState &db = ctx->database;
    SettingsStore &store = ctx->settings;
    QPointer<frmBackup> form;
    QStringList log;
};

TEST_F(frmBackupTest, AddressTable)
{
    const struct {
        bool ticked;
        const char *email;
        bool accepted;
    } cases[] = {
        {false, "", true},       {true, "", false},     {true, "a@b.c", true}, {true, "a@bc", false},
        {true, "@b.c", false},   {false, "abc", false}, {false, " a@b.c ", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ticked ? "on " : "off ") + c.email);
        QFile::remove(db.DatabasePath);
        db.header = DatabaseFile::Header();
        log.clear();
        desktop.boxes->shown.clear();
        open();
        form->chkBackup->setChecked(c.ticked);
        form->txtEmail->setText(QString::fromLatin1(c.email));
        form->cmdOK->click();
        if (c.accepted) {
            EXPECT_TRUE(desktop.boxes->shown.isEmpty());
            EXPECT_EQ(db.header.BackupEnabled, c.ticked ? 1 : 0);
            EXPECT_EQ(db.header.BackupEmail, QString::fromLatin1(c.email)) << "stored as typed";
            // The save refreshes the status itself; the dialog's own refresh follows its close.
            QStringList expected{QStringLiteral("refresh (saved 1, open 1)"), QStringLiteral("refresh (saved 1, open 0)")};
            if (c.ticked)
                expected << QStringLiteral("upload");
            EXPECT_EQ(log, expected);
        } else {
            ASSERT_EQ(desktop.boxes->shown.size(), 1);
            EXPECT_EQ(desktop.boxes->shown.first().text, mdlLocalize::Translate(Msg::EnterValidEmail));
            EXPECT_EQ(desktop.boxes->shown.first().owner, form.data()) << "the box stands over the dialog";
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(log.isEmpty());
            EXPECT_FALSE(QFile::exists(db.DatabasePath)) << "nothing saved";
            EXPECT_EQ(db.header.BackupEnabled, 0);
            delete form.data();
        }
    }
}

TEST_F(frmBackupTest, LoadsTheStoredValuesAndGreysAtOnce)
{
    db.header.BackupEnabled = 1;
    db.header.BackupEmail = QStringLiteral("jane@example.com");
    open();
    EXPECT_TRUE(form->chkBackup->isChecked());
    EXPECT_EQ(form->txtEmail->text(), QStringLiteral("jane@example.com"));
    for (QWidget *control : std::initializer_list<QWidget *>{form->lblRestore, form->txtEmail, form->lblEmail})
        EXPECT_TRUE(control->isEnabled());
    form->chkBackup->setChecked(false);
    for (QWidget *control : std::initializer_list<QWidget *>{form->lblRestore, form->txtEmail, form->lblEmail})
        EXPECT_FALSE(control->isEnabled());

    QTest::mouseClick(form->cmdHelp, Qt::LeftButton);
    QTest::mouseClick(form->imgHelp, Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{QStringLiteral("help"), QStringLiteral("help")}));
    log.clear();

    // Closing without OK changes nothing.
    form->close();
    EXPECT_EQ(db.header.BackupEnabled, 1);
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
