#include "tools/frmBackup.h"

#include "common/FakeDesktop.h"
#include "foundation/mdlLocalize.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The dialog with its OK handed to a recording stand-in for application control, which answers
// as told. The road through application control is in tests/app/test_mdlMain_backup.cpp.
class frmBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mdlLocalize::LoadLanguage(0);
        form = new frmBackup(
            [this](const BackupChoice &choice) {
                applied.append(choice);
                return answer;
            },
            [this] { ++helps; });
        form->Form_Load(loaded);
        form->show();
    }
    void TearDown() override { delete form.data(); }

    TestSupport::FakeDesktop desktop;
    const BackupChoice loaded{QStringLiteral("/home/jane/n.db"), QStringLiteral("id-7"), true,
                              QStringLiteral("jane@example.com")};
    BackupApplyOutcome answer;
    QList<BackupChoice> applied;
    int helps = 0;
    QPointer<frmBackup> form;
};

TEST_F(frmBackupTest, LoadsTheValuesAndGreysAtOnce)
{
    EXPECT_TRUE(form->chkBackup->isChecked());
    EXPECT_EQ(form->txtEmail->text(), QStringLiteral("jane@example.com"));
    for (QWidget *control : std::initializer_list<QWidget *>{form->lblRestore, form->txtEmail, form->lblEmail})
        EXPECT_TRUE(control->isEnabled());
    form->chkBackup->setChecked(false);
    for (QWidget *control : std::initializer_list<QWidget *>{form->lblRestore, form->txtEmail, form->lblEmail})
        EXPECT_FALSE(control->isEnabled());

    QTest::mouseClick(form->cmdHelp, Qt::LeftButton);
    QTest::mouseClick(form->imgHelp, Qt::LeftButton);
    EXPECT_EQ(helps, 2);

    // Closing without OK changes nothing.
    form->close();
    EXPECT_TRUE(applied.isEmpty());
}

// OK hands over what the controls show, with the database the values were loaded from; a
// refusal is told over the dialog, which stays open with the input, and an applied choice closes it.
TEST_F(frmBackupTest, OkHandsTheValuesOverAndShowsTheOutcome)
{
    form->chkBackup->setChecked(false);
    form->txtEmail->setText(QStringLiteral(" new@example.org "));
    answer = {false, QStringLiteral("Not now")};
    form->cmdOK->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().databasePath, loaded.databasePath);
    EXPECT_EQ(applied.first().databaseId, loaded.databaseId);
    EXPECT_FALSE(applied.first().enabled);
    EXPECT_EQ(applied.first().email, QStringLiteral(" new@example.org "));
    ASSERT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_EQ(desktop.boxes->shown.first().text, QStringLiteral("Not now"));
    EXPECT_EQ(desktop.boxes->shown.first().owner, form.data()) << "the box stands over the dialog";
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->txtEmail->text(), QStringLiteral(" new@example.org "));

    answer = {true, QString()};
    form->cmdOK->click();
    EXPECT_EQ(applied.size(), 2);
    EXPECT_EQ(desktop.boxes->shown.size(), 1);
    EXPECT_FALSE(form->isVisible());
}

} // namespace
