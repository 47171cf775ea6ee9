/*
 * Builds the about box: a picture filling the dialog behind five text lines, three of which work
 * as links through an event filter. Form_Load fills the lines from a clsVersion and chooses the
 * download page. A click on a link line opens its page through the shell, and a click on the
 * picture or the plain lines closes the dialog. The picture follows every resize, and the dialog
 * deletes itself when it closes.
 */
#include "tools/frmAbout.h"

#include "BuildSettings.h"
#include "foundation/api_dialogs.h"
#include "foundation/api_paths.h"
#include "foundation/mdlLocalize.h"
#include "tools/clsVersion.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *label(QWidget *parent, const char *name, bool link)
{
    // Each line is made here; the caller installs the click filter on the link lines.
    auto *control = new QLabel(parent);
    control->setObjectName(QString::fromLatin1(name));
    // Parts of these lines come from the network: never read as markup.
    control->setTextFormat(Qt::PlainText);
    control->setWordWrap(true);
    if (link) {
        QFont font = control->font();
        font.setUnderline(true);
        control->setFont(font);
        control->setCursor(Qt::PointingHandCursor);
    }
    return control;
}

} // namespace

// The home page comes from the build settings, independent of any clsVersion.
frmAbout::frmAbout(QWidget *parent) : QDialog(parent), m_homePage(QString::fromUtf8(BuildSettings::SiteUrl))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Korvanlet"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Each close frees the dialog, so a caller must not keep its pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // A missing picture file gives an empty pixmap and a blank background.
    Image1->setPixmap(QPixmap(api::ProgramFolder() + QStringLiteral("/skin/1.jpg")));
    // Clicks on the picture reach eventFilter, which closes the dialog.
    Image1->installEventFilter(this);

    lblVer = label(this, "lblVer", false);
    lblLastVer = label(this, "lblLastVer", true);
    lblCopy = label(this, "lblCopy", false);
    lblFeedback = label(this, "lblFeedback", true);
    lblSite = label(this, "lblSite", true);
    // Only the host is shown; a click opens the whole home page address.
    lblSite->setText(QUrl(m_homePage).host());
    for (QLabel *link : {lblLastVer, lblFeedback, lblSite})
        link->installEventFilter(this);
    for (QLabel *line : {lblVer, lblCopy})
        line->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    layout->addWidget(lblVer);
    layout->addWidget(lblLastVer);
    layout->addStretch(1);
    layout->addWidget(lblCopy);
    layout->addWidget(lblFeedback);
    layout->addWidget(lblSite);
    resize(360, 220);
    // The picture is outside the layout; lowering it keeps it under the lines.
    Image1->lower();
    mdlLocalize::LocalizeForm(this);
}

void frmAbout::Form_Load(const clsVersion &version)
{
    // Set here as well as in resizeEvent, for a dialog that is already sized when it is loaded
    // again.
    Image1->setGeometry(rect());
    lblFeedback->setText(mdlLocalize::Translate(Msg::SendFeedback));
    lblVer->setText(mdlLocalize::Translate(Msg::Version) + QStringLiteral(": ") + version.CurVer);
    // Three cases: no check done yet, a newer version with its number, or up to date. Beta shows
    // as up to date.
    if (!version.Checked)
        lblLastVer->setText(mdlLocalize::Translate(Msg::LookForNewerVersion));
    else if (version.NeedUpdate)
        lblLastVer->setText(mdlLocalize::Translate(Msg::NewVersionAvailable) + QStringLiteral(": ") + version.NewVer);
    else
        lblLastVer->setText(mdlLocalize::Translate(Msg::LatestVersion));
    lblCopy->setText(mdlLocalize::Translate(Msg::Copyright));
    // The link is opened on a click: only a page on the maker's site, as the tray's balloon does.
    m_downloadLink = version.OnHomeSite(version.DownloadLink) ? version.DownloadLink : m_homePage;
}

void frmAbout::open(const QString &address)
{
    const QString failure = api::ShellOpen(address);
    // A non-empty result is the shell's failure message.
    if (!failure.isEmpty())
        static_cast<void>(api::ReportError(nullptr, failure));
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Only the button release acts; presses and all other events go to the base filter.
    if (event->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    if (watched == lblLastVer)
        open(m_downloadLink);
    else if (watched == lblFeedback)
        open(QString::fromUtf8(BuildSettings::FeedbackUrl));
    else if (watched == lblSite)
        open(m_homePage);
    else if (watched == Image1)
        close();
    else
        return QDialog::eventFilter(watched, event);
    // Stopping the release here keeps it from reaching the dialog, whose mouseReleaseEvent would
    // close it after the page opens.
    return true;
}

void frmAbout::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release on the dialog's own area closes it.
    close();
    event->accept();
}

void frmAbout::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Image1->setGeometry(rect());
}
