#include "foundation/clsClipBoard.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>

namespace {

const QString kImageFormat = QStringLiteral("application/x-qt-image");

// X11 selection targets that describe the transfer itself, or that ask the owner to act
// (DELETE, INSERT_*), rather than carry data.
bool isProtocolTarget(const QString &format)
{
    static const QStringList targets = {
        QStringLiteral("TARGETS"),          QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),        QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),           QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),
    };
    return targets.contains(format);
}

// Copies every data format of source; each read from a foreign owner is a round trip, so reading
// stops once the deadline has passed.
std::unique_ptr<QMimeData> copyMimeData(const QMimeData *source, QDeadlineTimer deadline)
{
    auto copy = std::make_unique<QMimeData>();
    if (source == nullptr)
        return copy;
    const QStringList formats = source->formats();
    for (const QString &format : formats) {
        if (deadline.hasExpired())
            break;
        if (isProtocolTarget(format))
            continue;
        if (format == kImageFormat) {
            const QImage image = qvariant_cast<QImage>(source->imageData());
            if (!image.isNull())
                copy->setImageData(image);
            continue;
        }
        const QByteArray bytes = source->data(format);
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    return copy;
}

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

clsClipBoard::clsClipBoard(std::chrono::milliseconds storeTime)
    : m_storeTime(storeTime)
{
}

clsClipBoard::~clsClipBoard() = default;

void clsClipBoard::Store()
{
    m_snapshot = copyMimeData(clipboard()->mimeData(), QDeadlineTimer(m_storeTime));
}

void clsClipBoard::Restore()
{
    if (!m_snapshot || m_snapshot->formats().isEmpty()) {
        clipboard()->clear();
        return;
    }
    clipboard()->setMimeData(copyMimeData(m_snapshot.get(), QDeadlineTimer::Forever).release());
}

void clsClipBoard::Copy(const QString &text, bool clear)
{
    if (text.isEmpty())
        return;
    const QString platformText = toClipboardText(text);
    if (clear) {
        clipboard()->setText(platformText);
        return;
    }
    auto data = copyMimeData(clipboard()->mimeData(), QDeadlineTimer(m_storeTime));
    data->setText(platformText);
    clipboard()->setMimeData(data.release());
}

void clsClipBoard::Clear()
{
    clipboard()->clear();
}

QString clsClipBoard::GetUniText() const
{
    return fromClipboardText(clipboard()->text());
}

bool clsClipBoard::IsDataAvailableForFormat(int formatId) const
{
    const QMimeData *data = clipboard()->mimeData();
    if (data == nullptr)
        return false;
    switch (formatId) {
    case CF_TEXT:
    case CF_UNICODETEXT:
        return data->hasText();
    case CF_HDROP:
        return data->hasUrls();
    default:
        return false;
    }
}

QString clsClipBoard::toClipboardText(const QString &text)
{
    QString out = text;
    return out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString clsClipBoard::fromClipboardText(const QString &text)
{
    QString out = text;
    const qsizetype nul = out.indexOf(QChar(0));
    if (nul >= 0)
        out.truncate(nul);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return out.replace(lineBreak, QStringLiteral("\r\n"));
}
