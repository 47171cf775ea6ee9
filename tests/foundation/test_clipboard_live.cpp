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

// Runs xclip while letting this program answer the clipboard requests it makes.
QByteArray readWithXclip(const QStringList &args)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                     QStringLiteral("-o")}
                                             + args);
    const QDeadlineTimer limit(10000);
    while (!xclip.waitForFinished(10) && !limit.hasExpired())
        QCoreApplication::processEvents();
    return xclip.readAllStandardOutput();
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

} // namespace
