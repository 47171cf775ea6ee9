/*
 * Builds the main window's panels and bars: the main toolbar, the caption and info strips, the
 * start page, the new-database form, the lock screen, the records view, the editor and the
 * change-password form. Each build method creates its widgets hidden, names them through named(),
 * and registers the ones to be found by name in m_controls, keyed by object name or, where several
 * widgets share a name, by an indexed key such as "pctCS(2)". The helpers in the anonymous
 * namespace make the recurring kinds: glyph pictures, captions, link-styled captions, one-pixel
 * rules, password boxes and keyboard-layout indicators. Some panels get Qt layouts here and others
 * get none. Clickable pictures get the window as their event filter, and the cancel buttons are
 * connected to their frmMain handlers.
 */
#include "mainwindow/frmMain.h"

#include "BuildSettings.h"
#include "foundation/RichText.h"
#include "mainwindow/FittedLabel.h"
#include "mainwindow/frmMain_editor.h"
#include "mainwindow/frmMain_icons.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The main toolbar's buttons in their order; a separator stands before the new-record button and
// before the menu button.
struct ToolbarEntry {
    // Passed to ToolbarIndex to pick the slot in m_buttons that receives the created action.
    ToolbarButton button;
    // Object name given to the action, read as Latin-1.
    const char *name;
    Glyph glyph;
};
constexpr ToolbarEntry MainToolbar[] = {
    {ToolbarButton::Lock, "TB_Lock", Glyph::Lock},
    {ToolbarButton::NewRecord, "TB_NewRecord", Glyph::NewRecord},
    {ToolbarButton::Copy, "TB_Copy", Glyph::Copy},
    {ToolbarButton::Paste, "TB_Paste", Glyph::Paste},
    {ToolbarButton::Delete, "TB_Delete", Glyph::Delete},
    {ToolbarButton::Menu, "TB_Menu", Glyph::Menu},
};

// The editor toolbar: parameter lines and the template button.
constexpr const char *EditorToolbar[][2] = {
    {"TBE_URL", "URL"},           {"TBE_Login", "Login"},   {"TBE_Password", "Password"},
    {"TBE_Generate", "Generate"}, {"TBE_Tags", "Tags"},     {"TBE_Event", "Event"},
    {"TBE_Template", "Template"},
};

// Fill colour of every rule made by line().
const QColor LineColour(218, 222, 228);
// Text colour of the captions made by link().
const QColor LinkColour(39, 104, 171);

// Sets the object name and returns the same pointer with its own type, so creating, naming and
// storing fit in one expression; these names are what m_controls keys and what style-sheet
// selectors such as QLabel#pctSort match.
template <typename W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A centred label showing the glyph rendered at the given size and sized to match; cursor, event
// filter and visibility are left to the caller.
QLabel *picture(QWidget *parent, const QString &name, Glyph glyph, QSize size)
{
    auto *label = named(new QLabel(parent), name);
    label->setPixmap(GlyphPixmap(glyph, size));
    label->setAlignment(Qt::AlignCenter);
    // Only the starting size; a layout that holds the label may still resize it.
    label->resize(size);
    return label;
}

QLabel *caption(QWidget *parent, const QString &name, const QString &text)
{
    return named(new QLabel(text, parent), name);
}

// A one-line caption that shows whole words and "…" when its text is wider than it.
QLabel *fittedCaption(QWidget *parent, const QString &name, const QString &text)
{
    // Built as a FittedLabel but returned as a plain QLabel pointer, so the fields that hold it
    // need only the QLabel type.
    return named(new FittedLabel(text, parent), name);
}

// A caption drawn bold in LinkColour with a pointing-hand cursor; this is styling only, and no
// click is connected here.
QLabel *link(QWidget *parent, const QString &name, const QString &text)
{
    QLabel *label = caption(parent, name, text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // palette() returns a copy, so the colour is set on it and the copy is then applied back to
    // the label.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, LinkColour);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A rule one pixel high whose width is left to the layout or the caller.
QFrame *line(QWidget *parent, const QString &name)
{
    auto *frame = named(new QFrame(parent), name);
    // Without auto-fill the Window colour set below would never be painted, and the frame would
    // stay invisible.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, LineColour);
    frame->setPalette(palette);
    // A fixed height keeps layouts from stretching the rule vertically; buildNew also relies on it
    // being 1 when it subtracts Line3's height.
    frame->setFixedHeight(1);
    return frame;
}

QLineEdit *passwordBox(QWidget *parent, const QString &name)
{
    auto *box = named(new QLineEdit(parent), name);
    // Typed characters are shown masked.
    box->setEchoMode(QLineEdit::Password);
    return box;
}

// Keyboard-layout indicator: a small box with the layout's short name.
QWidget *layoutIndicator(QWidget *parent, const QString &name, QLabel *&label, const QString &labelName)
{
    auto *box = named(new QWidget(parent), name);
    // Fixed, so that a layout that holds the box gives it its size.
    box->setFixedSize(19, 19);
    // The inner label is returned through the reference, so the caller's field (lblLO, lblLO1 or
    // lblLO2) points at it; its text starts empty.
    label = caption(box, labelName, QString());
    label->setGeometry(0, 0, 19, 19);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    // Three quarters of the inherited size, e.g. 9 pt becomes 6.75 pt, so a short name fits the
    // 19-pixel box.
    font.setPointSizeF(font.pointSizeF() * 0.75);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    // The box starts hidden even after a layout takes it in.
    box->hide();
    return box;
}

} // namespace

// Builds the main toolbar, the caption strip with its alert, save and close pictures, the info
// strip with the status text and the backup and copy-stack pictures, and the general Cancel
// button; both strips start hidden.
void frmMain::buildCaptionAndBars()
{
    TB = named(new QToolBar(this), QStringLiteral("TB"));
    TB->setIconSize(QSize(22, 22));
    TB->setMovable(false);
    TB->setFloatable(false);
    // The loop yields Lock, separator, NewRecord, Copy, Paste, Delete, separator, spacer, Menu, so
    // the menu button sits alone at the right end.
    for (const ToolbarEntry &entry : MainToolbar) {
        if (entry.button == ToolbarButton::NewRecord || entry.button == ToolbarButton::Menu)
            TB->addSeparator();
        if (entry.button == ToolbarButton::Menu) {
            // The spacer expands horizontally and comes after the separator, so the separator
            // stays beside Delete and only the menu button is pushed right.
            m_toolbarSpace = new QWidget(TB);
            m_toolbarSpace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            TB->addWidget(m_toolbarSpace);
        }
        // Icon only, with an empty text.
        QAction *action = TB->addAction(GlyphIcon(entry.glyph, 22), QString());
        action->setObjectName(QString::fromLatin1(entry.name));
        // Only the lock button holds a checked state.
        action->setCheckable(entry.button == ToolbarButton::Lock);
        // Stored at the index of its button, so the slot follows the button and not the loop
        // position.
        m_buttons.at(ToolbarIndex(entry.button)) = action;
    }
    // Only the toolbar itself is registered; its actions are reached through m_buttons.
    m_controls.insert(QStringLiteral("TB"), TB);

    pctCaption = named(new QWidget(this), QStringLiteral("pctCaption"));
    lblCaption = fittedCaption(pctCaption, QStringLiteral("lblCaption"), QStringLiteral("Edit record"));
    // A fixed Arial face at 15 pixels, independent of the system font.
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(15);
    lblCaption->setFont(captionFont);
    pctAlertIco = picture(pctCaption, QStringLiteral("pctAlertIco"), Glyph::Alert, QSize(16, 16));
    pctAlertIco->hide();
    pctSave = picture(pctCaption, QStringLiteral("pctSave"), Glyph::Save, QSize(16, 16));
    pctSave->hide();
    pctCaptionClose = picture(pctCaption, QStringLiteral("pctCaptionClose"), Glyph::Close, QSize(17, 17));
    pctCaptionClose->setCursor(Qt::PointingHandCursor);
    // Events on the close picture go through frmMain::eventFilter, which is how a click on a label
    // can be seen at all.
    pctCaptionClose->installEventFilter(this);
    lnCaption = line(pctCaption, QStringLiteral("lnCaption"));
    pctCaption->hide();

    pctInfo = named(new QWidget(this), QStringLiteral("pctInfo"));
    lblInfo = fittedCaption(pctInfo, QStringLiteral("lblInfo"), QString());
    // Status messages may carry text from outside (the version file): never read as markup.
    lblInfo->setTextFormat(Qt::PlainText);
    // The backup pictures are registered under the keys "pctBackup0" to "pctBackup2", in the order
    // of backupGlyphs.
    const Glyph backupGlyphs[] = {Glyph::Backup, Glyph::BackupDone, Glyph::BackupOff};
    for (int i = 0; i < 3; ++i) {
        pctBackup[static_cast<std::size_t>(i)] =
            picture(pctInfo, QStringLiteral("pctBackup%1").arg(i), backupGlyphs[i], QSize(16, 16));
        pctBackup[static_cast<std::size_t>(i)]->hide();
        m_controls.insert(QStringLiteral("pctBackup%1").arg(i), pctBackup[static_cast<std::size_t>(i)]);
    }
    // One picture per copy-stack state: off, a click adds a value, a click adds the record, in use.
    const Glyph stackGlyphs[] = {Glyph::CopyStackOff, Glyph::CopyStackValue, Glyph::CopyStackRecord,
                                 Glyph::CopyStackInUse};
    for (int i = 0; i < 4; ++i) {
        // All four pictures share the object name "pctCS", so they are told apart only by the
        // m_controls keys "pctCS(0)" to "pctCS(3)"; e.g. "pctCS(2)" holds the adds-the-record
        // glyph.
        QLabel *cs = picture(pctInfo, QStringLiteral("pctCS"), stackGlyphs[i], QSize(23, 19));
        cs->hide();
        // The window filters their events so clicks on the icons reach it.
        cs->installEventFilter(this);
        pctCS[static_cast<std::size_t>(i)] = cs;
        m_controls.insert(QStringLiteral("pctCS(%1)").arg(i), cs);
    }
    line1 = line(pctInfo, QStringLiteral("line1"));
    pctInfo->hide();

    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    // With no focus, clicking Cancel leaves keyboard focus where it was.
    cmdCancel->setFocusPolicy(Qt::NoFocus);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMain::cmdCancel_Click);

    // These are registered by object name after creation; the backup and copy-stack pictures were
    // registered in their loops under indexed keys.
    for (QWidget *w : std::initializer_list<QWidget *>{pctCaption, lblCaption, pctAlertIco, pctSave, pctCaptionClose,
                                                       lnCaption, pctInfo, lblInfo, line1, cmdCancel})
        m_controls.insert(w->objectName(), w);
}

// Builds the start page: three entries, each an icon, a bold link-styled title and a wrapping
// hint, laid out in a two-column grid.
void frmMain::buildStart()
{
    pctStart = named(new QWidget(this), QStringLiteral("pctStart"));
    // Lets drag-and-drop events reach the page.
    pctStart->setAcceptDrops(true);
    auto *grid = new QGridLayout(pctStart);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    // Entry r uses grid rows 2r and 2r+1: e.g. entry 2 puts its icon at row 4 spanning rows 4 and
    // 5, its title at row 4 and its hint at row 5 of column 1; the reference parameters fill the
    // window's fields.
    auto addEntry = [&](int row, QLabel *&icon, const char *iconName, Glyph glyph, QLabel *&title,
                        const char *titleName, const char *titleText, QLabel *&hint, const char *hintName,
                        const char *hintText) {
        icon = picture(pctStart, QString::fromLatin1(iconName), glyph, QSize(32, 32));
        icon->setCursor(Qt::PointingHandCursor);
        title = link(pctStart, QString::fromLatin1(titleName), QString::fromLatin1(titleText));
        hint = caption(pctStart, QString::fromLatin1(hintName), QString::fromLatin1(hintText));
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(icon, row * 2, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(title, row * 2, 1);
        grid->addWidget(hint, row * 2 + 1, 1);
        // Only hint rows stretch, so spare height goes below the hints and each title stays right
        // above its hint.
        grid->setRowStretch(row * 2 + 1, 1);
    };
    addEntry(0, icoNewfile, "icoNewfile", Glyph::NewFile, Label2, "Label2", "Create database", Label9, "Label9",
             "Click here to create a new database file that keeps your passwords and notes safe.");
    addEntry(1, icoOpenfile, "icoOpenfile", Glyph::OpenFile, Label10, "Label10", "Open existing database", Label11,
             "Label11", "Click here to open an existing password-protected database file with your data.");
    addEntry(2, icoRestorefile, "icoRestorefile", Glyph::RestoreFile, Label13, "Label13", "Restore database",
             Label12, "Label12", "Click here to restore your database from the online backup.");
    // Column 1 takes the spare width; the icon column keeps the icons' width.
    grid->setColumnStretch(1, 1);
    pctStart->hide();
    m_controls.insert(QStringLiteral("pctStart"), pctStart);
}

// Builds the new-database form: a heading, a rule, the entry block pctCrt and the empty Label3,
// stacked in a column with zero spacing, so vertical positions come only from the fixed heights
// and Gap.
void frmMain::buildNew()
{
    // Sizes are read from a default-constructed frmMainLayout::Design.
    const frmMainLayout::Design design;
    pctNew = named(new QWidget(this), QStringLiteral("pctNew"));
    lblCreate = caption(pctNew, QStringLiteral("lblCreate"), QString());
    lblCreate->setWordWrap(true);
    Line3 = line(pctNew, QStringLiteral("Line3"));
    // The entry block stands two gaps below the heading; the panel ends one gap below it. All of
    // them take the panel's width, which grows with a wide window.
    pctCrt = named(new QWidget(pctNew), QStringLiteral("pctCrt"));
    Label3 = caption(pctNew, QStringLiteral("Label3"), QString());
    auto *column = new QVBoxLayout(pctNew);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    lblCreate->setFixedHeight(design.lblCreate.height());
    column->addWidget(lblCreate);
    column->addSpacing(Gap);
    column->addWidget(Line3);
    // Subtracts the rule's height so the top of pctCrt lies exactly Gap below the top of the rule;
    // with a Gap of 20 the spacer is 19.
    column->addSpacing(Gap - Line3->height());
    pctCrt->setFixedHeight(design.pctCrtHeight);
    column->addWidget(pctCrt);
    // An empty caption Gap high, used as the gap at the panel's end.
    Label3->setFixedHeight(Gap);
    column->addWidget(Label3);

    auto *grid = new QGridLayout(pctCrt);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    lblPath = caption(pctCrt, QStringLiteral("lblPath"), QStringLiteral("Database file:"));
    txtPath = named(new QLineEdit(pctCrt), QStringLiteral("txtPath"));
    lblPath->setBuddy(txtPath);
    cmdPath = named(new QPushButton(QStringLiteral("..."), pctCrt), QStringLiteral("cmdPath"));
    // Fixing this width lets boxWidth below be computed before any layout runs.
    cmdPath->setFixedWidth(28);
    Label1 = caption(pctCrt, QStringLiteral("Label1"), QStringLiteral("Password:"));
    txtCreatePassword = passwordBox(pctCrt, QStringLiteral("txtCreatePassword"));
    pctLO1 = layoutIndicator(pctCrt, QStringLiteral("pctLO1"), lblLO1, QStringLiteral("lblLO1"));
    Label5 = caption(pctCrt, QStringLiteral("Label5"), QStringLiteral("Repeat password:"));
    txtCreateRepeat = passwordBox(pctCrt, QStringLiteral("txtCreateRepeat"));
    lblPassQ = caption(pctCrt, QStringLiteral("lblPassQ"), QString());
    lblPassQ->setWordWrap(true);
    Line4 = line(pctCrt, QStringLiteral("Line4"));
    cmdCreate = named(new QPushButton(QStringLiteral("Create Database"), pctCrt), QStringLiteral("cmdCreate"));
    cmdCancelCreate = named(new QPushButton(QStringLiteral("Cancel"), pctCrt), QStringLiteral("cmdCancelCreate"));
    connect(cmdCancelCreate, &QPushButton::clicked, this, &frmMain::cmdCancelCreate_Click);

    // The path takes the spare width of a wide panel; the password boxes keep the width they
    // have in the narrowest one, the layout indicator beside the first.
    const int boxWidth = design.pctNewWidth - cmdPath->width() - grid->horizontalSpacing();
    // E.g. a design width of 300, the 28-pixel button and a spacing of 6 give boxes 266 pixels
    // wide.
    txtCreatePassword->setFixedWidth(boxWidth);
    txtCreateRepeat->setFixedWidth(boxWidth);
    // The trailing stretch keeps the layout indicator right beside the password box instead of at
    // the far right.
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(txtCreatePassword);
    passwordRow->addWidget(pctLO1);
    passwordRow->addStretch(1);
    // Rows run path caption, path with its button, password caption, password row, repeat caption,
    // repeat box, message, rule, buttons; the captions, message and rule span both columns.
    grid->addWidget(lblPath, 0, 0, 1, 2);
    grid->addWidget(txtPath, 1, 0);
    grid->addWidget(cmdPath, 1, 1);
    grid->addWidget(Label1, 2, 0, 1, 2);
    grid->addLayout(passwordRow, 3, 0, 1, 2);
    grid->addWidget(Label5, 4, 0, 1, 2);
    // Left-aligned so the fixed-width box stays at the left of the stretched column instead of
    // being centred in it.
    grid->addWidget(txtCreateRepeat, 5, 0, Qt::AlignLeft);
    grid->addWidget(lblPassQ, 6, 0, 1, 2);
    grid->addWidget(Line4, 7, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancelCreate);
    grid->addLayout(buttons, 8, 0, 1, 2);
    // Row 6, the message line lblPassQ, absorbs spare height, which keeps the rule and the buttons
    // at the bottom.
    grid->setRowStretch(6, 1);
    // Column 0 takes spare width, so the path box grows and cmdPath stays 28 pixels wide.
    grid->setColumnStretch(0, 1);
    pctNew->hide();
    m_controls.insert(QStringLiteral("pctNew"), pctNew);
}

// Builds the lock screen: the unlock block with the padlock, prompt, error line, password frame
// with its layout indicator and Enter button; a nine-key PIN pad with its picture; a site caption;
// and an info box with a bell. Only the PIN pad gets a layout here.
void frmMain::buildLock()
{
    pctLock = named(new QWidget(this), QStringLiteral("pctLock"));
    pctLock->setAcceptDrops(true);
    pctEnter = named(new QWidget(pctLock), QStringLiteral("pctEnter"));
    pctEnter->setAcceptDrops(true);
    pctZamok = picture(pctEnter, QStringLiteral("pctZamok"), Glyph::Padlock, QSize(41, 59));
    lblEnter = caption(pctEnter, QStringLiteral("lblEnter"), QStringLiteral("Enter Password"));
    lblErr = caption(pctEnter, QStringLiteral("lblErr"), QString());
    // The prompt and the error line wrap inside the unlock block.
    lblEnter->setWordWrap(true);
    // The prompt carries the file's name, which may hold any characters.
    lblEnter->setTextFormat(Qt::PlainText);
    lblEnter->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lblErr->setWordWrap(true);
    lblErr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette errPalette = lblErr->palette();
    // The error line is drawn in pure red through the palette.
    errPalette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblErr->setPalette(errPalette);
    pctPass = named(new QWidget(pctEnter), QStringLiteral("pctPass"));
    pctPass1 = named(new QFrame(pctPass), QStringLiteral("pctPass1"));
    txtPassword = passwordBox(pctPass1, QStringLiteral("txtPassword"));
    pctLO = layoutIndicator(pctPass1, QStringLiteral("pctLO"), lblLO, QStringLiteral("lblLO"));
    cmdEnter = named(new QPushButton(QStringLiteral("Enter"), pctEnter), QStringLiteral("cmdEnter"));

    pctPin = named(new QWidget(pctLock), QStringLiteral("pctPin"));
    auto *pad = new QGridLayout(pctPin);
    pad->setContentsMargins(0, 4, 0, 0);
    pad->setSpacing(2);
    for (int i = 0; i < 9; ++i) {
        // All keys share the name "cmdPin" and are reached through the cmdPin array, where index i
        // holds digit i+1.
        auto *key = named(new QPushButton(QString::number(i + 1), pctPin), QStringLiteral("cmdPin"));
        // Keys take no focus, so pressing one leaves focus in place.
        key->setFocusPolicy(Qt::NoFocus);
        // Row i/3 and column i%3 give 1-2-3 on top; e.g. key "5" (i=4) lands at row 1, column 1.
        pad->addWidget(key, i / 3, i % 3);
        cmdPin[static_cast<std::size_t>(i)] = key;
    }
    pctPin->hide();
    imgPin = picture(pctLock, QStringLiteral("imgPin"), Glyph::PinPad, QSize(10, 53));
    imgPin->setCursor(Qt::PointingHandCursor);
    imgPin->hide();

    // Shows only the host part of BuildSettings::SiteUrl; QUrl::host() is empty when the URL has
    // no host.
    lblWWW = caption(pctLock, QStringLiteral("lblWWW"), QUrl(QString::fromLatin1(BuildSettings::SiteUrl)).host());
    lblWWW->setAlignment(Qt::AlignCenter);
    lblWWW->setCursor(Qt::PointingHandCursor);
    pctLockInfo = named(new QWidget(pctLock), QStringLiteral("pctLockInfo"));
    // Auto-fill paints the palette's background behind the bell and the text.
    pctLockInfo->setAutoFillBackground(true);
    imgLockInfo = picture(pctLockInfo, QStringLiteral("imgLockInfo"), Glyph::Bell, QSize(16, 16));
    lblLockInfo = caption(pctLockInfo, QStringLiteral("lblLockInfo"), QString());
    lblLockInfo->setWordWrap(true);
    lblLockInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pctLockInfo->hide();
    pctLock->hide();

    // The PIN keys and lblLO are not registered and are reached only through their fields.
    for (QWidget *w : std::initializer_list<QWidget *>{pctLock, pctEnter, pctZamok, lblEnter, lblErr, pctPass, pctPass1,
                                                       txtPassword, pctLO, cmdEnter, pctPin, imgPin, lblWWW,
                                                       pctLockInfo, imgLockInfo, lblLockInfo})
        m_controls.insert(w->objectName(), w);
}

// Builds the records view: the search bar with its icons, the read-only record text, the sort
// tabs, the selector and scroll strips, the copy icon, the welcome block pctFileStart and the
// search-results table.
void frmMain::buildMain()
{
    pctMain = named(new QWidget(this), QStringLiteral("pctMain"));
    pctSearch = named(new QWidget(pctMain), QStringLiteral("pctSearch"));
    pctSearch->setAutoFillBackground(true);
    pctSearchIco = named(new QWidget(pctSearch), QStringLiteral("pctSearchIco"));
    pctSearchIco->setAutoFillBackground(true);
    shpSearch = named(new QFrame(pctSearchIco), QStringLiteral("shpSearch"));
    shpSearch->setFrameShape(QFrame::Box);
    // The #shpSearch selector limits the border to this frame, so its children keep their own
    // look.
    shpSearch->setStyleSheet(QStringLiteral("QFrame#shpSearch { border: 1px solid #b9c3ce; border-radius: 3px; }"));
    imgSearch = picture(pctSearchIco, QStringLiteral("imgSearch"), Glyph::Search, QSize(16, 16));
    imgCalc = picture(pctSearchIco, QStringLiteral("imgCalc"), Glyph::Calc, QSize(16, 16));
    imgCalc->hide();
    // Made to behave as a single line: no wrapping, no scroll bars, plain text only and a
    // one-pixel margin.
    txtSearch = named(new RichText(pctSearchIco), QStringLiteral("txtSearch"));
    txtSearch->setFrameShape(QFrame::NoFrame);
    txtSearch->setLineWrapMode(QTextEdit::NoWrap);
    txtSearch->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSearch->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSearch->setAcceptRichText(false);
    txtSearch->document()->setDocumentMargin(1);
    pctClearSearch = picture(pctSearchIco, QStringLiteral("pctClearSearch"), Glyph::Clear, QSize(16, 16));
    pctClearSearch->setCursor(Qt::PointingHandCursor);
    pctClearSearch->hide();
    pctDropdown = picture(pctSearchIco, QStringLiteral("pctDropdown"), Glyph::Dropdown, QSize(16, 16));
    pctDropdown->setCursor(Qt::PointingHandCursor);
    lnSearch = line(pctMain, QStringLiteral("lnSearch"));

    text = named(new RichText(pctMain), QStringLiteral("text"));
    // Read-only, yet it still accepts drops.
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setAcceptDrops(true);

    pctSortTab = named(new QWidget(pctMain), QStringLiteral("pctSortTab"));
    // One picture per list mode, in the order of the modes.
    const Glyph sortGlyphs[] = {Glyph::Number, Glyph::Clock, Glyph::Bell, Glyph::Pencil,
                                Glyph::NumberAscending, Glyph::Trash, Glyph::Calc};
    // sortGlyphs holds seven glyphs, one per mode, so the loop reads within it only while
    // Database::ListMode::Count is at most seven.
    for (int i = 0; i < Database::ListMode::Count; ++i) {
        // Every tab is named "pctSort", the name the style sheet below selects on.
        QLabel *tab = picture(pctSortTab, QStringLiteral("pctSort"), sortGlyphs[i], QSize(14, 14));
        tab->setCursor(Qt::PointingHandCursor);
        pctSort[static_cast<std::size_t>(i)] = tab;
    }
    // Tabs whose dynamic property selected is "true" get a white background and a blue border; Qt
    // re-applies property selectors only when the widget is re-polished.
    pctSortTab->setStyleSheet(QStringLiteral(
        "QLabel#pctSort { background: #eef2f6; border: 1px solid #d5dbe2; border-left: none;"
        " border-top-right-radius: 4px; border-bottom-right-radius: 4px; }"
        " QLabel#pctSort[selected=\"true\"] { background: #ffffff; border-color: #2779c9; }"));

    pctSelector = named(new QLabel(pctMain), QStringLiteral("pctSelector"));
    pctSelector->setToolTip(QStringLiteral("Selected notes"));
    pctScrollTop = named(new QLabel(pctMain), QStringLiteral("pctScrollTop"));
    pctScrollBottom = named(new QLabel(pctMain), QStringLiteral("pctScrollBottom"));
    // The three strips fill their backgrounds and start hidden.
    for (QLabel *strip : {pctSelector, pctScrollTop, pctScrollBottom}) {
        strip->setAutoFillBackground(true);
        strip->hide();
    }
    pctCopyIco = picture(pctMain, QStringLiteral("pctCopyIco"), Glyph::Copy, QSize(16, 16));
    pctCopyIco->hide();

    pctFileStart = named(new QWidget(pctMain), QStringLiteral("pctFileStart"));
    pctFileStart->setAutoFillBackground(true);
    pctFS = named(new QWidget(pctFileStart), QStringLiteral("pctFS"));
    auto *fs = new QGridLayout(pctFS);
    fs->setContentsMargins(0, 0, 0, 0);
    fs->setHorizontalSpacing(8);
    const char *fsTexts[] = {"Save your passwords or secure data", "Generate strong password", "Setup Daily Backup",
                             "Change Master Password", "Lock notes", "Welcome Page", "Return to notes"};
    // Label 0 is a plain heading; the rest are links named lblFS2 to lblFS7, e.g. i=3 gives
    // "lblFS4" with "Change Master Password".
    for (int i = 0; i < 7; ++i) {
        QLabel *label = i == 0 ? caption(pctFS, QStringLiteral("lblFS1"), QString::fromLatin1(fsTexts[0]))
                               : link(pctFS, QStringLiteral("lblFS%1").arg(i + 1), QString::fromLatin1(fsTexts[i]));
        label->setWordWrap(true);
        lblFS[static_cast<std::size_t>(i)] = label;
    }
    pctFS1 = picture(pctFS, QStringLiteral("pctFS1"), Glyph::NewRecord, QSize(24, 24));
    pctFS2 = picture(pctFS, QStringLiteral("pctFS2"), Glyph::Key, QSize(24, 24));
    pctFS3 = picture(pctFS, QStringLiteral("pctFS3"), Glyph::BackupDone, QSize(24, 24));
    Line2 = line(pctFS, QStringLiteral("Line2"));
    Line6 = line(pctFS, QStringLiteral("Line6"));
    // Grid rows: three icon-and-text entries in rows 0–2, a rule in row 3, two links in rows 4–5,
    // a rule in row 6 and two links in rows 7–8; only the first three have icons.
    fs->addWidget(pctFS1, 0, 0);
    fs->addWidget(lblFS[0], 0, 1);
    fs->addWidget(pctFS2, 1, 0);
    fs->addWidget(lblFS[1], 1, 1);
    fs->addWidget(pctFS3, 2, 0);
    fs->addWidget(lblFS[2], 2, 1);
    fs->addWidget(Line2, 3, 0, 1, 2);
    fs->addWidget(lblFS[3], 4, 1);
    fs->addWidget(lblFS[4], 5, 1);
    fs->addWidget(Line6, 6, 0, 1, 2);
    fs->addWidget(lblFS[5], 7, 1);
    fs->addWidget(lblFS[6], 8, 1);
    // The empty row 9 stretches, so the entries stay at the top.
    fs->setRowStretch(9, 1);
    pctFileStart->hide();

    lstSearch = named(new QTableView(pctMain), QStringLiteral("lstSearch"));
    lstSearch->horizontalHeader()->hide();
    lstSearch->verticalHeader()->hide();
    lstSearch->setShowGrid(false);
    // Cells cannot be edited, and selection goes by single cell.
    lstSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSearch->setSelectionBehavior(QAbstractItemView::SelectItems);
    lstSearch->horizontalHeader()->setStretchLastSection(true);
    lstSearch->hide();
    pctMain->hide();

    // pctSelector, pctCopyIco, the sort tabs and the welcome labels are not registered and are
    // reached only through their fields.
    for (QWidget *w : std::initializer_list<QWidget *>{
             pctMain, pctSearch, pctSearchIco, shpSearch, imgSearch, imgCalc, txtSearch, pctClearSearch, pctDropdown,
             lnSearch, text, pctSortTab, pctScrollTop, pctScrollBottom, pctFileStart, pctFS, lstSearch})
        m_controls.insert(w->objectName(), w);
}

// Builds the editor panel: a text-only toolbar made from EditorToolbar, a rule, the editor, the
// parameter icon and the tags strip with its two arrows.
void frmMain::buildEdit()
{
    pctEdit = named(new QWidget(this), QStringLiteral("pctEdit"));
    TBE = named(new QToolBar(pctEdit), QStringLiteral("TBE"));
    TBE->setMovable(false);
    // Buttons show only text; each action takes its object name from entry[0] and its text from
    // entry[1].
    TBE->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont toolbarFont(QStringLiteral("Arial"));
    toolbarFont.setPixelSize(12);
    TBE->setFont(toolbarFont);
    for (const auto &entry : EditorToolbar) {
        QAction *action = TBE->addAction(QString::fromLatin1(entry[1]));
        action->setObjectName(QString::fromLatin1(entry[0]));
    }
    lnTBE = line(pctEdit, QStringLiteral("lnTBE"));
    txtEdit = named(new RichText(pctEdit), QStringLiteral("txtEdit"));
    txtEdit->setFrameShape(QFrame::NoFrame);
    pctParamIco = picture(pctEdit, QStringLiteral("pctParamIco"), Glyph::Key,
                          QSize(frmMainEditor::ParamIconSize, frmMainEditor::ParamIconSize));
    // Scaled contents let the key pixmap follow the label if it is resized.
    pctParamIco->setScaledContents(true);
    pctParamIco->hide();
    pctTags = named(new QWidget(pctEdit), QStringLiteral("pctTags"));
    pctTags->setAutoFillBackground(true);
    txtTags = named(new RichText(pctTags), QStringLiteral("txtTags"));
    txtTags->setFrameShape(QFrame::NoFrame);
    // Index 0 holds the down arrow and index 1 the up arrow; both are named "pctExp" and are
    // registered below under "pctExp(0)" and "pctExp(1)".
    pctExp[0] = picture(pctTags, QStringLiteral("pctExp"), Glyph::ArrowDown, QSize(16, 16));
    pctExp[1] = picture(pctTags, QStringLiteral("pctExp"), Glyph::ArrowUp, QSize(16, 16));
    for (QLabel *arrow : pctExp)
        arrow->setCursor(Qt::PointingHandCursor);
    // Only the height is set, to Gap; the width stays as it is.
    pctTags->resize(pctTags->width(), Gap);
    pctEdit->hide();

    for (QWidget *w : std::initializer_list<QWidget *>{pctEdit, TBE, lnTBE, txtEdit, pctTags, txtTags})
        m_controls.insert(w->objectName(), w);
    m_controls.insert(QStringLiteral("pctExp(0)"), pctExp[0]);
    m_controls.insert(QStringLiteral("pctExp(1)"), pctExp[1]);
}

// Builds the change-password form in a two-column grid: current, new and repeated passwords with
// their captions, a message line, a rule and the Change and Cancel buttons.
void frmMain::buildChange()
{
    pctChange = named(new QWidget(this), QStringLiteral("pctChange"));
    auto *grid = new QGridLayout(pctChange);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    lblChange = caption(pctChange, QStringLiteral("lblChange"), QString());
    lblChange->setWordWrap(true);
    Label8 = caption(pctChange, QStringLiteral("Label8"), QStringLiteral("Current password:"));
    txtChangeCurPass = passwordBox(pctChange, QStringLiteral("txtChangeCurPass"));
    pctLO2 = layoutIndicator(pctChange, QStringLiteral("pctLO2"), lblLO2, QStringLiteral("lblLO2"));
    Label7 = caption(pctChange, QStringLiteral("Label7"), QStringLiteral("New password:"));
    txtChangeNewPass = passwordBox(pctChange, QStringLiteral("txtChangeNewPass"));
    Label6 = caption(pctChange, QStringLiteral("Label6"), QStringLiteral("Repeat password:"));
    txtChangeRepeat = passwordBox(pctChange, QStringLiteral("txtChangeRepeat"));
    lblChangePass = caption(pctChange, QStringLiteral("lblChangePass"), QString());
    lblChangePass->setWordWrap(true);
    Line5 = line(pctChange, QStringLiteral("Line5"));
    cmdChange = named(new QPushButton(QStringLiteral("Change password"), pctChange), QStringLiteral("cmdChange"));
    cmdCancelChange = named(new QPushButton(QStringLiteral("Cancel"), pctChange), QStringLiteral("cmdCancelChange"));
    connect(cmdCancelChange, &QPushButton::clicked, this, &frmMain::cmdCancelChange_Click);

    grid->addWidget(lblChange, 0, 0, 1, 2);
    grid->addWidget(Label8, 1, 0, 1, 2);
    grid->addWidget(txtChangeCurPass, 2, 0);
    // The layout indicator sits in column 1, beside the current-password box only.
    grid->addWidget(pctLO2, 2, 1, Qt::AlignCenter);
    grid->addWidget(Label7, 3, 0, 1, 2);
    grid->addWidget(txtChangeNewPass, 4, 0);
    grid->addWidget(Label6, 5, 0, 1, 2);
    grid->addWidget(txtChangeRepeat, 6, 0);
    grid->addWidget(lblChangePass, 7, 0, 1, 2);
    grid->addWidget(Line5, 8, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdChange);
    buttons->addWidget(cmdCancelChange);
    grid->addLayout(buttons, 9, 0, 1, 2);
    // Row 7, the message lblChangePass, absorbs spare height, so the rule and the buttons stay at
    // the bottom.
    grid->setRowStretch(7, 1);
    pctChange->hide();
    m_controls.insert(QStringLiteral("pctChange"), pctChange);
}
