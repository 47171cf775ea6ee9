/*
 * Puts up the program's boxes and dialogs through the services in the current desktop state, so
 * that with a test's fakes installed every box, file dialog and launch goes to the fake instead of
 * the screen. Questions and error reports build a style by adding MessageBoxStyle values and pass
 * it to the message-box presenter. ShellOpen sorts its text into a web or mail link, a local path
 * or a refused scheme. Links and files both go through openWithDesktop, which falls back to
 * offering a program choice. A window that is not given falls back to Shell::ownerWindow().
 */
#include "foundation/api_dialogs.h"

#include "foundation/ShellHooks.h"
#include "foundation/api_desktop.h"
#include "foundation/api_input.h"
#include "foundation/api_windows.h"
#include "foundation/mdlLocalize.h"
#include "platform/DialogOwner.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cmath>

namespace api {
namespace {

// The caption used whenever a caller gives no title: the display name set on the application.
QString programTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// Error texts are the localised messages for the given key; ShellOpen returns them for its caller
// to show.
QString shellErrorText(Msg error)
{
    return mdlLocalize::Translate(error);
}

// What the target is to the user: a link (web or mail address) or a file.
enum class Target { Link, File };

// A box says that no program took the target and offers the choice of a program (OK) or none
// (Cancel); a chosen program starts with the target as its one argument.
void offerProgramChoice(const QString &argument, Target target)
{
    // Taken once, so the same launcher both offers the chooser and starts the chosen program.
    ShellLauncher &shell = *desktop().shell;
    const QString text = shellErrorText(target == Target::Link ? Msg::NoProgramForLink : Msg::NoAssociation);
    const int style = MessageBoxStyle::OkCancel + MessageBoxStyle::Information;
    // Any answer but OK ends here with nothing started, including a box closed without a button.
    if (desktop().messageBoxes->show(text, programTitle(), style, Shell::ownerWindow()) !=
        MessageBoxAnswer::Ok)
        return;
    // An empty name means the chooser was cancelled, and nothing starts.
    const QString program = shell.chooseProgram(argument, mdlLocalize::Translate(Msg::OpenWithTitle), Shell::ownerWindow());
    if (!program.isEmpty())
        (void)shell.startProgram(program, {argument});
}

// Hands the target to the desktop; when nothing takes it, at once or once the desktop's opener
// has failed, the user is offered the choice of a program. The user reads the text then, so
// nothing is left for the caller to report.
QString openWithDesktop(const QUrl &url, const QString &argument, Target target)
{
    // The callback holds copies of argument and target, so it stays usable when openUrl reports a
    // failure after this function has returned. A false return and a later failure both end in the
    // same offer.
    if (!desktop().shell->openUrl(url, [argument, target] { offerProgramChoice(argument, target); }))
        offerProgramChoice(argument, target);
    // Empty is what ShellOpen's callers read as success.
    return {};
}

QString openLocalPath(const QString &path, const QString &fragment)
{
    // A relative path is resolved against the current directory.
    const QFileInfo info(path);
    // A missing file in an existing folder gives ShellFileNotFound, a missing folder
    // ShellPathNotFound: for "/tmp/none.txt" the folder /tmp exists, so the first.
    if (!info.exists())
        return shellErrorText(info.absoluteDir().exists() ? Msg::ShellFileNotFound : Msg::ShellPathNotFound);
    // The absolute path keeps the URL independent of the working directory and is also the
    // argument a chosen program receives.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // A fragment taken from a file: URL rides on the URL given to the desktop; the program-choice
    // argument stays the bare path.
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return openWithDesktop(url, info.absoluteFilePath(), Target::File);
}

} // namespace

int AskQuestion(const QString &prompt, const QString &title, bool skipWithShift, bool silent, bool threeButtons,
                QWidget *owner)
{
    // Returns before the slide timer is touched, so a skipped question leaves it as it was.
    if (silent || (skipWithShift && IsShiftDown()))
        return -1;
    const QString caption = title.isEmpty() ? programTitle() : title;
    const int style = (threeButtons ? MessageBoxStyle::YesNoCancel : MessageBoxStyle::YesNo)
                      + MessageBoxStyle::Question + MessageBoxStyle::SystemModal;
    // Both timer calls are skipped when no shell hooks are installed; otherwise the timer is off
    // only while the box is open.
    if (ShellHooks *shell = Shell::hooks())
        shell->setSlideTimerEnabled(false);
    const int answer =
        desktop().messageBoxes->show(prompt, caption, style, owner != nullptr ? owner : Shell::ownerWindow());
    if (ShellHooks *shell = Shell::hooks())
        shell->setSlideTimerEnabled(true);
    // Three buttons give the raw answer; with two, only Yes gives 1, and No or a closed box gives
    // 0.
    if (threeButtons)
        return answer;
    return answer == MessageBoxAnswer::Yes ? 1 : 0;
}

QString ErrorReportText(const ErrorInfo *error, const QString &message)
{
    // A null error gives the bare message. An error numbered 0 still gets the full text here; only
    // ReportError filters it out.
    if (error == nullptr)
        return message;
    const QChar cr(u'\r');
    // Example: message "Save failed", Description "Disk full", Source "io", Number 5 give "Save
    // failed\r\rDisk full\r\rModule: io\rError 5".
    return message + cr + cr + error->Description + cr + cr + QLatin1String("Module: ") + error->Source + cr
           + QLatin1String("Error ") + QString::number(error->Number);
}

bool ReportError(const ErrorInfo *error, const QString &message, bool critical, int buttons, int *answer,
                 const QString &title, QWidget *owner)
{
    // A null error still shows a box, with the message alone.
    if (error != nullptr && error->Number == 0)
        return false;
    const QString caption = (title.isEmpty() ? programTitle() : title) + QLatin1String(" - Error");
    // The caller's button set and the icon are combined by addition, like the other styles.
    const int style = buttons + (critical ? MessageBoxStyle::Critical : MessageBoxStyle::Exclamation);
    const int result = desktop().messageBoxes->show(ErrorReportText(error, message), caption, style,
                                                    owner != nullptr ? owner : Shell::ownerWindow());
    // The answer is stored only when a place is given; the result is true whatever was clicked.
    if (answer != nullptr)
        *answer = result;
    return true;
}

void ShowModalForm(QWidget *form, DialogModality modality)
{
    if (form == nullptr)
        return;
    // The owner is settled before the centring, so a form with a parent stays a dialog of that
    // parent.
    MakeDialogOf(*form, form->parentWidget() != nullptr ? form->parentWidget() : Shell::ownerWindow(), modality);
    // A form not yet on a screen takes the primary one; with no screen at all the function stops
    // after making the form a dialog.
    const QScreen *screen = form->screen() != nullptr ? form->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    // frameGeometry includes the window frame, so the whole window, not only its contents, is
    // centred.
    const QSize size = form->frameGeometry().size();
    // Half-way rounds to the even neighbour, as the conversion to a whole number always did.
    const int left = area.x() + int(std::nearbyint(area.width() / 2.0 - size.width() / 2.0));
    const int top = area.y() + int(std::nearbyint(area.height() / 2.0 - size.height() / 2.0));
    // SetTopMost receives the centred position together with the on-top request; ForceForeground
    // then brings the form in front.
    SetTopMost(form, true, true, left, top);
    ForceForeground(form);
}

QString ShellOpen(const QString &target)
{
    QString text = target.trimmed();
    if (text.isEmpty())
        return shellErrorText(Msg::ShellFileNotFound);
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    // A scheme needs at least two characters, so a drive such as "C:" is not taken as a scheme and
    // the text goes to openLocalPath.
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch scheme = schemePrefix.match(text);
    if (!scheme.hasMatch())
        return openLocalPath(text, QString());

    const QString name = scheme.captured(1).toLower();
    // StrictMode leaves a malformed address invalid instead of repairing it, and it is reported as
    // an unknown format.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return shellErrorText(Msg::ShellUnknownFormat);
    if (name == QLatin1String("http") || name == QLatin1String("https") || name == QLatin1String("mailto"))
        return openWithDesktop(url, url.toString(QUrl::FullyEncoded), Target::Link);
    if (name == QLatin1String("file")) {
        // Only a file URL with no host or with "localhost" names a file on this machine; any other
        // host is refused.
        const QString host = url.host().toLower();
        if (!host.isEmpty() && host != QLatin1String("localhost"))
            return shellErrorText(Msg::ShellUnknownFormat);
        QUrl local = url;
        local.setHost(QString());
        return openLocalPath(local.toLocalFile(), url.fragment());
    }
    // Other schemes run handlers that outside text should not reach.
    return shellErrorText(Msg::ShellUnknownFormat);
}

QString SelectFile(const QString &initialFolder, const QString &fileName, const QString &filter,
                   const QString &title, bool multiple, QStringList &files, bool save,
                   const QString &defaultExtension, QWidget *owner)
{
    // Cleared first, so a cancelled dialog leaves files empty.
    files.clear();
    FileDialogRequest request;
    request.folder = initialFolder;
    request.fileName = fileName;
    // The text is both the description and the pattern; "*.*" means every file.
    QString patterns = filter;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
    // "*.*" alone, or a text of blanks only, becomes the single filter "All Files (*)".
    if (patterns.trimmed().isEmpty() || patterns.trimmed() == QLatin1String("*"))
        request.nameFilters = {QStringLiteral("All Files (*)")};
    else
        request.nameFilters = {filter + QLatin1String(" (") + patterns + QLatin1Char(')')};
    request.title = title.isEmpty() ? QStringLiteral("Select file") : title;
    // Several files are asked for only in the open dialog, never in the save dialog.
    request.multiple = multiple && !save;
    request.save = save;
    request.defaultSuffix = defaultExtension;
    request.owner = owner != nullptr ? owner : Shell::ownerWindow();

    const QStringList chosen = desktop().fileDialogs->choose(request);
    if (chosen.isEmpty())
        return {};
    files = chosen;
    // One path is returned as it is; several give the folder of the first one.
    if (chosen.size() == 1)
        return chosen.first();
    return QFileInfo(chosen.first()).absolutePath();
}

} // namespace api
