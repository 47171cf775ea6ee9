// The clipboard snapshot against another X11 client (xclip) as the clipboard's owner and reader.
// Runs on the X11 platform only (tests/e2e/test_clipboard_x11.sh starts it under Xvfb).
#include "foundation/clsClipBoard.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kType = QStringLiteral("application/x-korvanlet-live");

// Runs xclip on a selection ("clipboard" or "primary") while letting this program answer the
// requests it makes.
QByteArray readWithXclip(const QStringList &args, const QString &selection = QStringLiteral("clipboard"))
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), selection, QStringLiteral("-o")}
                                             + args);
    const QDeadlineTimer limit(10000);
    while (!xclip.waitForFinished(10) && !limit.hasExpired())
        QCoreApplication::processEvents();
    return xclip.readAllStandardOutput();
}

// Another program becomes the owner of the clipboard with a text.
bool takeClipboardWithXclip(const QByteArray &text)
{
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!owner.waitForStarted())
        return false;
    owner.write(text);
    owner.closeWriteChannel();
    // xclip goes on in the background as the owner; the process started here ends at once.
    owner.waitForFinished(5000);
    const QDeadlineTimer limit(10000);
    while (!limit.hasExpired()) {
        QCoreApplication::processEvents();
        if (!QGuiApplication::clipboard()->ownsClipboard() && QGuiApplication::clipboard()->text() == QString::fromUtf8(text))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool waitForForeignFormat(const QString &format)
{
    const QDeadlineTimer limit(10000);
    while (!limit.hasExpired()) {
        QCoreApplication::processEvents();
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (data != nullptr && data->formats().contains(format))
            return true;
        QThread::msleep(20);
    }
    return false;
}

TEST(ClipboardLive, LargeItemOfAnotherProgramSurvivesAPasteRoundTrip)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";

    // Larger than one X request, so the owner hands it over in pieces.
    QByteArray big(2 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 23);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(big);
    file.close();
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                         QStringLiteral("-t"), kType, QStringLiteral("-i"), file.fileName()});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(waitForForeignFormat(kType));

    clsClipBoard clip;
    clip.Store();
    clip.Copy(QStringLiteral("lent\r\ntext"), true);
    EXPECT_EQ(readWithXclip({}), QByteArray("lent\ntext"));

    clip.Restore();
    EXPECT_EQ(readWithXclip({QStringLiteral("-t"), kType}), big);
    // The protocol targets are this program's own, once each, not copies of the old owner's.
    const QList<QByteArray> targets =
        readWithXclip({QStringLiteral("-t"), QStringLiteral("TARGETS")}).split('\n');
    for (const char *meta : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"})
        EXPECT_LE(targets.count(QByteArray(meta)), 1) << meta;
    owner.waitForFinished(5000);
}

// A hidden text goes from the clipboard and the primary selection when the program takes it back,
// also from another owner that holds the same text (a clipboard manager's copy); a text another
// program put there since, and a text that was not hidden, stay.
TEST(ClipboardLive, HiddenTextIsTakenBackOnlyWhereItIsStillThere)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";

    const QString secret = QStringLiteral("WXLmhTel3ymoPy");
    struct Row {
        const char *what;
        bool hidden;
        QByteArray foreignAfter; // put on the clipboard by another program afterwards
        QByteArray clipboardAfter;
        QByteArray primaryAfter;
    };
    const Row rows[] = {
        {"hidden", true, {}, {}, {}},
        {"hidden, then another program's copy", true, "mine", "mine", {}},
        {"hidden, then a manager's copy of it", true, secret.toUtf8(), {}, {}},
        {"not hidden", false, {}, secret.toUtf8(), secret.toUtf8()},
    };
    clsClipBoard clip;
    int reached = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        clip.CopySecret(secret, QClipboard::Clipboard, row.hidden);
        clip.CopySecret(secret, QClipboard::Selection, row.hidden);
        ASSERT_EQ(readWithXclip({}), secret.toUtf8());
        ASSERT_EQ(readWithXclip({}, QStringLiteral("primary")), secret.toUtf8());
        if (!row.foreignAfter.isEmpty()) {
            ASSERT_TRUE(takeClipboardWithXclip(row.foreignAfter));
        }

        clip.TakeBackHidden([](const QString &) { return false; });
        EXPECT_EQ(readWithXclip({}), row.clipboardAfter);
        EXPECT_EQ(readWithXclip({}, QStringLiteral("primary")), row.primaryAfter);
        ++reached;
    }
    EXPECT_EQ(reached, 4);
}

// What the program owns on the clipboard or the primary selection, whatever put it there (a copy
// or a selection in a text box), goes when it holds a hidden value; the same text owned by another
// program stays, and so does a text of the program's that holds none.
TEST(ClipboardLive, OwnedTextHoldingAHiddenValueIsTakenBack)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";

    const QString secret = QStringLiteral("WXLmhTel3ymoPy");
    const QString line = QStringLiteral("Password*: ") + secret;
    const struct {
        const char *what;
        QString owned;
        QByteArray foreign; // then put on the clipboard by another program
        QByteArray clipboardAfter;
        QByteArray primaryAfter;
    } rows[] = {
        {"owned, holding the value", line, {}, {}, {}},
        {"owned, holding none", QStringLiteral("User: keeper"), {}, "User: keeper", "User: keeper"},
        {"the clipboard another program's", line, line.toUtf8(), line.toUtf8(), {}},
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    clsClipBoard clip;
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        clipboard->setText(row.owned, QClipboard::Clipboard);
        clipboard->setText(row.owned, QClipboard::Selection);
        ASSERT_EQ(readWithXclip({}, QStringLiteral("primary")), row.owned.toUtf8());
        if (!row.foreign.isEmpty()) {
            ASSERT_TRUE(takeClipboardWithXclip(row.foreign));
        }

        clip.TakeBackHidden([&secret](const QString &text) { return text.contains(secret); });
        EXPECT_EQ(readWithXclip({}), row.clipboardAfter);
        EXPECT_EQ(readWithXclip({}, QStringLiteral("primary")), row.primaryAfter);
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

// A text of the program's marked as holding a hidden value (part of one, selected in the
// editor) goes, though it holds no value the take-back recognises any more; another program's
// same text stays, and so does an owned text that was not marked.
TEST(ClipboardLive, OwnedTextMarkedHiddenIsTakenBack)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";

    const QString piece = QStringLiteral("Qm2");
    const struct {
        const char *what;
        bool marked;
        QByteArray foreign; // then put on the clipboard by another program
        QByteArray clipboardAfter;
        QByteArray primaryAfter;
    } rows[] = {
        {"owned and marked", true, {}, {}, {}},
        {"owned, not marked", false, {}, "Qm2", "Qm2"},
        {"marked, then the clipboard another program's", true, "Qm2", "Qm2", {}},
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    clsClipBoard clip;
    int reached = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        clipboard->setText(piece, QClipboard::Clipboard);
        clipboard->setText(piece, QClipboard::Selection);
        ASSERT_EQ(readWithXclip({}, QStringLiteral("primary")), piece.toUtf8());
        if (row.marked) {
            clip.NoteOwnedHidden(QClipboard::Clipboard);
            clip.NoteOwnedHidden(QClipboard::Selection);
        }
        if (!row.foreign.isEmpty()) {
            ASSERT_TRUE(takeClipboardWithXclip(row.foreign));
        }

        clip.TakeBackHidden([](const QString &) { return false; });
        EXPECT_EQ(readWithXclip({}), row.clipboardAfter);
        EXPECT_EQ(readWithXclip({}, QStringLiteral("primary")), row.primaryAfter);
        ++reached;
    }
    EXPECT_EQ(reached, 3);
}

} // namespace
