/*
 * Tests clsClipBoard on the application clipboard. Store snapshots the current contents, Copy and
 * Clear change them, and Restore brings the snapshot back, more than once if called again; a Store
 * with a zero time limit keeps nothing. putForeignContents fills the clipboard with text, a large
 * custom format, an image and protocol target names, which the restore must keep or drop. Text
 * tests cover line-ending conversion, cutting at NUL, empty text and copying without clearing.
 */
#include "foundation/clsClipBoard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

QClipboard &board()
{
    return *QGuiApplication::clipboard();
}

const QString kCustom = QStringLiteral("application/x-korvanlet-test");

// Clipboard contents as another program would leave them, protocol targets included.
void putForeignContents(const QByteArray &big)
{
    // The unique_ptr owns the data until release hands it to the clipboard.
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("before \u0436 \U0001F600"));
    data->setData(kCustom, big);
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    data->setImageData(image);
    // These are selection protocol names; the restored data must not carry them (see the checks on
    // TARGETS and TIMESTAMP).
    data->setData(QStringLiteral("TARGETS"), "atoms");
    data->setData(QStringLiteral("TIMESTAMP"), "1234");
    board().setMimeData(data.release());
}

TEST(ClipBoard, StoreAndRestoreAroundALentClipboard)
{
    // 3 MB, far above 64 KB, so a size limit in the snapshot would show up.
    QByteArray big(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    putForeignContents(big);

    clsClipBoard clip;
    clip.Store();
    clip.Clear();
    EXPECT_FALSE(clip.IsDataAvailableForFormat(clsClipBoard::CF_TEXT));
    clip.Copy(QStringLiteral("pasted\r\nelsewhere"), true);
    // Copy turns \r\n into \n on the clipboard.
    EXPECT_EQ(board().text(), QStringLiteral("pasted\nelsewhere"));

    for (int round = 0; round < 2; ++round) { // the snapshot can be restored again
        clip.Restore();
        const QMimeData *back = board().mimeData();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->text(), QStringLiteral("before \u0436 \U0001F600"));
        EXPECT_EQ(back->data(kCustom), big) << "items above 64 KB survive";
        const QImage image = qvariant_cast<QImage>(back->imageData());
        EXPECT_EQ(image.size(), QSize(40, 30));
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
        EXPECT_FALSE(back->hasFormat(QStringLiteral("TARGETS")));
        EXPECT_FALSE(back->hasFormat(QStringLiteral("TIMESTAMP")));
        clip.Copy(QStringLiteral("again"), true);
    }
}

TEST(ClipBoard, EmptySnapshotRestoresAnEmptyClipboard)
{
    board().clear();
    clsClipBoard clip;
    clip.Store();
    clip.Copy(QStringLiteral("temporary"), true);
    clip.Restore();
    EXPECT_FALSE(clip.IsDataAvailableForFormat(clsClipBoard::CF_UNICODETEXT));
}

TEST(ClipBoard, StoreGivesUpWhenItsTimeIsUp)
{
    putForeignContents("x");
    // A zero time limit makes Store give up, so Restore leaves no text at all.
    clsClipBoard clip(std::chrono::milliseconds(0));
    clip.Store();
    clip.Copy(QStringLiteral("temporary"), true);
    clip.Restore();
    EXPECT_FALSE(clip.IsDataAvailableForFormat(clsClipBoard::CF_TEXT));
}

TEST(ClipBoard, CopyAndGetUniText)
{
    clsClipBoard clip;
    const QString text = QStringLiteral("\u041F\u0430\u0440\u043E\u043B\u044C: \U0001F511\r\nline two");
    clip.Copy(text, true);
    EXPECT_TRUE(clip.IsDataAvailableForFormat(clsClipBoard::CF_TEXT));
    EXPECT_EQ(clip.GetUniText(), text);

    clip.Copy(QString(), true);
    // An empty text does not replace or clear what is there.
    EXPECT_EQ(clip.GetUniText(), text) << "an empty text leaves the clipboard alone";

    board().setText(QStringLiteral("unix\nmac\rdos\r\nend") + QChar(0) + QStringLiteral("junk"));
    // GetUniText turns lone \n and \r into \r\n and stops at the first NUL, so "junk" is dropped.
    EXPECT_EQ(clip.GetUniText(), QStringLiteral("unix\r\nmac\r\ndos\r\nend"));
}

TEST(ClipBoard, CopyWithoutClearKeepsTheOtherFormats)
{
    putForeignContents("custom");
    clsClipBoard clip;
    // Without clearing, only the text is replaced and kCustom stays; with clearing, it goes.
    clip.Copy(QStringLiteral("new text"), false);
    EXPECT_EQ(board().text(), QStringLiteral("new text"));
    EXPECT_EQ(board().mimeData()->data(kCustom), QByteArray("custom"));
    clip.Copy(QStringLiteral("only text"), true);
    EXPECT_FALSE(board().mimeData()->hasFormat(kCustom));
}

} // namespace
