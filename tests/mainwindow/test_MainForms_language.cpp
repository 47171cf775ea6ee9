#include "mainwindow/MainForms.h"

#include "app/AppContext.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_backup.h"
#include "app/mdlMain_startup.h"
#include "foundation/Msg.h"
#include "foundation/mdlINI.h"
#include "foundation/mdlLocalize.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmMain_menus.h"
#include "platform/DialogOwner.h"
#include "tools/frmBackup.h"
#include "tools/frmSetting.h"

#include "common/FakeDesktop.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Every text a user reads on the main window: its title, the captions and tooltips of its
// controls and the entries of its menus, by object name.
std::map<QString, QString> VisibleTexts(const frmMain &window)
{
    std::map<QString, QString> texts{{QStringLiteral("title"), window.windowTitle()}};
    // Dialogs are windows of their own, and a closed one may not be gone yet.
    const auto ofTheWindow = [&window](const QObject *object) {
        for (; object != nullptr; object = object->parent()) {
            if (const auto *widget = qobject_cast<const QWidget *>(object))
                return widget->window() == &window;
        }
        return false;
    };
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || !ofTheWindow(widget))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts[name] = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts[name] = button->text();
        if (!widget->toolTip().isEmpty())
            texts[name + QStringLiteral(".tip")] = widget->toolTip();
    }
    for (const QAction *action : window.findChildren<QAction *>()) {
        if (!action->objectName().isEmpty() && !action->text().isEmpty() && ofTheWindow(action))
            texts[action->objectName()] = action->text();
    }
    return texts;
}

// The texts that differ between two views of the window, as "name: before | after".
QStringList Differences(const std::map<QString, QString> &before, const std::map<QString, QString> &after)
{
    QStringList differences;
    for (const auto &[name, text] : before) {
        const auto other = after.find(name);
        const QString now = other == after.end() ? QStringLiteral("(none)") : other->second;
        if (now != text)
            differences.append(name + QStringLiteral(": ") + text + QStringLiteral(" | ") + now);
    }
    for (const auto &[name, text] : after) {
        if (!before.contains(name))
            differences.append(name + QStringLiteral(": (none) | ") + text);
    }
    return differences;
}

// The texts of a main window loaded in a language, outside the program's start-up.
std::map<QString, QString> LoadedWindowTexts(int language)
{
    mdlLocalize::LoadLanguage(language);
    frmMain window;
    window.Form_Load();
    std::map<QString, QString> texts = VisibleTexts(window);
    window.UnloadByProgram();
    window.Form_Unload();
    return texts;
}

// The real program's forms after start-up: the settings dialog, opened from the main menu, is
// cancelled or applied after another language was chosen in it.
class FormsLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(runtime.isValid());
        ctx->startup.arguments = [] { return QStringList(); };
        ctx->startup.startDetached = [](const QString &, const QStringList &) { return true; };
        ctx->startup.sendCommand = [](const QString &, const QString &) {};
        ctx->startup.terminate = [](int) {};
        ASSERT_TRUE(mdlMain::Main());
        ASSERT_NE(forms.window(), nullptr);
        ASSERT_GE(mdlLocalize::LanguageList().size(), 2);
    }
    void TearDown() override
    {
        forms.UnloadAllForms();
        mdlLocalize::LoadLanguage(0);
    }

    // Opens the dialog from the menu and chooses the second language in it.
    frmSetting *chooseSecondLanguage()
    {
        forms.window()->Menus->mnuSettings->trigger();
        frmSetting *dialog = forms.settingsDialog();
        if (dialog != nullptr)
            dialog->cmbLang->setCurrentIndex(dialog->cmbLang->findData(1));
        return dialog;
    }

    TestSupport::FakeDesktop desktop;
    QTemporaryDir dir;
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config")};
    TestSupport::ScopedEnvironment data{"XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data")};
    TestSupport::PrivateRuntimeFolder runtime;
    AppContextGuard ctx;
    MainForms forms;
};

// A language chosen in the dialog relabels the dialog and nothing else: what the window shows
// meanwhile (here the lock panel and a status), and after Cancel, is in the language the program
// had, and so is the stored choice. OK brings the whole window up in the language chosen, menus
// included, as a window loaded in that language shows it.
TEST_F(FormsLanguage, CancelKeepsTheLanguageAndOkAppliesItToTheWholeWindow)
{
    const std::map<QString, QString> english = VisibleTexts(*forms.window());
    const QString englishMessage = mdlLocalize::Translate(Msg::PasswordChanged);
    mdlLocalize::LoadLanguage(1);
    const QString russianMessage = mdlLocalize::Translate(Msg::PasswordChanged);
    const QString russianLevels = mdlLocalize::Translate(Msg::StrengthLevels);
    mdlLocalize::LoadLanguage(0);
    ASSERT_NE(englishMessage, russianMessage);

    QPointer<frmSetting> dialog = chooseSecondLanguage();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->cmbSesurityLevel->itemText(0), russianLevels.split(u' ', Qt::SkipEmptyParts).value(0));
    EXPECT_NE(dialog->cmdCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(mdlLocalize::Translate(Msg::PasswordChanged), englishMessage);
    // The window at work beside the dialog: its menus and captions, and a status it shows.
    const QStringList besideTheDialog = Differences(english, VisibleTexts(*forms.window()));
    EXPECT_TRUE(besideTheDialog.isEmpty()) << besideTheDialog.join(u'\n').toStdString();
    mdlMain::ShowStatus(mdlLocalize::Translate(Msg::PasswordChanged));
    EXPECT_EQ(forms.window()->lblInfo->text(), englishMessage);
    mdlMain::ShowStatus(QString());
    EXPECT_EQ(mdlINI::Settings().text(QStringLiteral("Lang")), QStringLiteral("0"));
    dialog->cmdCancel->click();
    // Back in the event loop, as before the user's next click: the closed dialog is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dialog.isNull());
    const QStringList afterCancel = Differences(english, VisibleTexts(*forms.window()));
    EXPECT_TRUE(afterCancel.isEmpty()) << afterCancel.join(u'\n').toStdString();
    EXPECT_EQ(mdlLocalize::Translate(Msg::PasswordChanged), englishMessage);
    EXPECT_EQ(mdlINI::Settings().text(QStringLiteral("Lang")), QStringLiteral("0"));

    // The next dialog opens in the language kept.
    dialog = chooseSecondLanguage();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(mdlLocalize::Translate(Msg::PasswordChanged), englishMessage);
    const QPointer<frmMain> before = forms.window();
    dialog->cmdOK->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return before.isNull() && forms.window() != nullptr; }));
    const std::map<QString, QString> applied = VisibleTexts(*forms.window());
    EXPECT_EQ(mdlLocalize::Translate(Msg::PasswordChanged), russianMessage);
    EXPECT_EQ(mdlINI::Settings().text(QStringLiteral("Lang")), QStringLiteral("1"));

    // Every text that does not follow the window's mode reads as in a window loaded in that
    // language.
    const std::map<QString, QString> russian = LoadedWindowTexts(1);
    const std::map<QString, QString> loadedEnglish = LoadedWindowTexts(0);
    int compared = 0;
    int relabelled = 0;
    for (const auto &[name, text] : english) {
        if (!loadedEnglish.contains(name) || loadedEnglish.at(name) != text || !russian.contains(name))
            continue;
        EXPECT_EQ(applied.contains(name) ? applied.at(name).toStdString() : std::string("(none)"),
                  russian.at(name).toStdString())
            << name.toStdString();
        ++compared;
        relabelled += russian.at(name) != text ? 1 : 0;
    }
    EXPECT_GE(compared, 50);
    EXPECT_GE(relabelled, 20) << "the language file changes few texts of the window";
}

// Every dialog is at least as wide as its title, in either language, also over the narrowest
// main window: the backup dialog, whose contents alone would make it narrower than its Russian
// title, and the settings dialog.
TEST_F(FormsLanguage, DialogsAreAsWideAsTheirTitles)
{
    ctx->database.MasterPassword = QStringLiteral("open");
    forms.window()->resize(275, 560);
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        mdlLocalize::LoadLanguage(language);
        mdlMain::ShowBackupDialog();
        QPointer<frmBackup> backup = mdlMain::Backup().dialog;
        ASSERT_FALSE(backup.isNull());
        ASSERT_FALSE(backup->windowTitle().isEmpty());
        QApplication::processEvents();
        EXPECT_GE(backup->width(), TitleBarWidth(backup->windowTitle())) << backup->windowTitle().toStdString();
        EXPECT_GE(backup->height(), backup->minimumSizeHint().height());
        backup->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    mdlLocalize::LoadLanguage(0);
    frmSetting *settings = chooseSecondLanguage();
    ASSERT_NE(settings, nullptr);
    QApplication::processEvents();
    EXPECT_GE(settings->width(), TitleBarWidth(settings->windowTitle()));
    EXPECT_GE(settings->width(), settings->layout()->totalMinimumSize().width());
    settings->cmdCancel->click();
}

} // namespace
