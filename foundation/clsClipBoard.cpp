/*
 * Wraps the application clipboard. Store copies every data format into a private snapshot within a
 * time bound, and Restore hands back a fresh copy of that snapshot, so it can be restored again.
 * Copy and CopySecret put text on it converted from CR LF to LF, and reads go back to CR LF
 * through fromClipboardText. Hidden texts are remembered only as an HMAC-SHA256 digest under a
 * per-instance key, one slot per mode. CopySecret and NoteOwnedHidden fill these slots, and
 * TakeBackHidden compares the current text against them, clears what matches and forgets both.
 */
#include "foundation/clsClipBoard.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// A format with this name is copied as an image through imageData and setImageData, not as raw
// bytes.
const QString kImageFormat = QStringLiteral("application/x-qt-image");

// X11 selection targets that describe the transfer itself, or that ask the owner to act
// (DELETE, INSERT_*), rather than carry data.
bool isProtocolTarget(const QString &format)
{
    // Built once, on the first call; contains compares case-sensitively.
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
    // A null source still yields an empty object, which Restore treats as nothing to restore.
    auto copy = std::make_unique<QMimeData>();
    if (source == nullptr)
        return copy;
    const QStringList formats = source->formats();
    for (const QString &format : formats) {
        // Checked before each read, so one slow read can still run past the bound.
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
        // A format that yields no bytes is left out of the copy.
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    return copy;
}

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// Same order as modeIndex: Clipboard in slot 0, Selection in slot 1.
constexpr QClipboard::Mode kSecretModes[] = {QClipboard::Clipboard, QClipboard::Selection};

std::size_t modeIndex(QClipboard::Mode mode)
{
    // Every mode other than Selection, FindBuffer included, maps to slot 0.
    return mode == QClipboard::Selection ? 1 : 0;
}

} // namespace

clsClipBoard::clsClipBoard(std::chrono::milliseconds storeTime)
    : m_storeTime(storeTime), m_digestKey(32, Qt::Uninitialized)
{
    // 32 bytes filled as 32 / 4 = 8 random 32-bit words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_digestKey.data()),
                                          m_digestKey.size() / qsizetype(sizeof(quint32)));
}

clsClipBoard::~clsClipBoard() = default;

void clsClipBoard::Store()
{
    // Replaces the previous snapshot; if the clipboard has no data, the snapshot is empty.
    m_snapshot = copyMimeData(clipboard()->mimeData(), QDeadlineTimer(m_storeTime));
}

void clsClipBoard::Restore()
{
    if (!m_snapshot || m_snapshot->formats().isEmpty()) {
        clipboard()->clear();
        return;
    }
    // The clipboard takes ownership of what it is given, so it gets a copy and the snapshot stays
    // here.
    clipboard()->setMimeData(copyMimeData(m_snapshot.get(), QDeadlineTimer::Forever).release());
}

void clsClipBoard::Copy(const QString &text, bool clear)
{
    if (text.isEmpty())
        return;
    const QString platformText = toClipboardText(text);
    if (clear) {
        // setText replaces every format on the clipboard.
        clipboard()->setText(platformText);
        return;
    }
    // The current formats are copied first, so an image already there stays beside the new text,
    // which replaces only the text entry.
    auto data = copyMimeData(clipboard()->mimeData(), QDeadlineTimer(m_storeTime));
    data->setText(platformText);
    clipboard()->setMimeData(data.release());
}

void clsClipBoard::Clear()
{
    clipboard()->clear();
}

void clsClipBoard::CopySecret(const QString &text, QClipboard::Mode mode, bool hidden)
{
    if (text.isEmpty() || (mode == QClipboard::Selection && !clipboard()->supportsSelection()))
        return;
    auto data = std::make_unique<QMimeData>();
    PutSecret(*data, text);
    clipboard()->setMimeData(data.release(), mode);
    // The digest is of the converted text, as text() will later return it; a non-hidden copy
    // empties the slot, so an older hidden mark is forgotten.
    m_hiddenDigest.at(modeIndex(mode)) = hidden ? digest(toClipboardText(text)) : QByteArray();
}

void clsClipBoard::NoteOwnedHidden(QClipboard::Mode mode)
{
    // Selection needs platform support and ownership; any other mode counts only if it is
    // Clipboard and the program owns it.
    if (mode == QClipboard::Selection ? !clipboard()->supportsSelection() || !clipboard()->ownsSelection()
                                      : mode != QClipboard::Clipboard || !clipboard()->ownsClipboard())
        return;
    const QString text = clipboard()->text(mode);
    if (!text.isEmpty())
        m_ownedHiddenDigest.at(modeIndex(mode)) = digest(text);
}

void clsClipBoard::TakeBackHidden(const std::function<bool(const QString &)> &holdsHiddenValue)
{
    for (const QClipboard::Mode mode : kSecretModes) {
        if (mode == QClipboard::Selection && !clipboard()->supportsSelection())
            continue;
        QByteArray &hidden = m_hiddenDigest.at(modeIndex(mode));
        QByteArray &ownedHidden = m_ownedHiddenDigest.at(modeIndex(mode));
        const bool owned = mode == QClipboard::Selection ? clipboard()->ownsSelection() : clipboard()->ownsClipboard();
        // No hidden digest and not the owner: there is nothing here to clear, so the owned mark is
        // only dropped.
        if (hidden.isEmpty() && !owned) {
            ownedHidden.clear();
            continue;
        }
        const QString text = clipboard()->text(mode);
        // Another owner holding the same text (a clipboard manager's copy) is taken off too; a
        // text the program owns, whatever put it there (a copy or a selection in a text box), when
        // it was marked as holding a hidden value or holds one now.
        const QByteArray textDigest = digest(text);
        if ((!hidden.isEmpty() && textDigest == hidden)
            || (owned && !text.isEmpty() && (textDigest == ownedHidden || holdsHiddenValue(text))))
            clipboard()->clear(mode);
        // Both marks are forgotten whether or not the text was cleared.
        hidden.clear();
        ownedHidden.clear();
    }
}

void clsClipBoard::PutSecret(QMimeData &data, const QString &text)
{
    data.setText(toClipboardText(text));
    data.setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
}

QByteArray clsClipBoard::digest(const QString &platformText) const
{
    // The input is the UTF-16 code units, two bytes each; "ab" hashes 4 bytes.
    const QByteArray units(reinterpret_cast<const char *>(platformText.utf16()), platformText.size() * 2);
    // An HMAC result is 32 bytes and never empty, so an empty slot can mean "none".
    return QMessageAuthenticationCode::hash(units, m_digestKey, QCryptographicHash::Sha256);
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
    // Both text ids answer the same question: whether the clipboard offers text.
    case CF_TEXT:
    case CF_UNICODETEXT:
        return data->hasText();
    case CF_HDROP:
        // A file list arrives as URLs.
        return data->hasUrls();
    default:
        return false;
    }
}

QString clsClipBoard::toClipboardText(const QString &text)
{
    QString out = text;
    // Only CR LF pairs change, "a\r\nb" becomes "a\nb"; a lone CR stays.
    return out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString clsClipBoard::fromClipboardText(const QString &text)
{
    QString out = text;
    const qsizetype nul = out.indexOf(QChar(0));
    // Everything from the first NUL on is dropped: "ab\0cd" gives "ab".
    if (nul >= 0)
        out.truncate(nul);
    // CR LF is tried first, so a pair counts as one break: "a\nb\rc\r\nd" becomes
    // "a\r\nb\r\nc\r\nd".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return out.replace(lineBreak, QStringLiteral("\r\n"));
}
