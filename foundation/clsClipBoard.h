#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class QMimeData;

// The program's clipboard: text in and out, and a snapshot of everything on the clipboard that
// can be put back after the program lent the clipboard for a paste into another program.
// Program text uses CR LF; text put on the clipboard uses the platform's LF, and text read from
// it comes back with CR LF.
class clsClipBoard {
public:
    // Windows format ids the callers ask about.
    static constexpr int CF_TEXT = 1;
    static constexpr int CF_UNICODETEXT = 13;
    static constexpr int CF_HDROP = 15;

    // storeTime bounds how long Store may spend asking a slow clipboard owner for its formats.
    explicit clsClipBoard(std::chrono::milliseconds storeTime = std::chrono::milliseconds(2000));
    ~clsClipBoard();
    clsClipBoard(const clsClipBoard &) = delete;
    clsClipBoard &operator=(const clsClipBoard &) = delete;

    // Takes a snapshot of every format on the clipboard, whatever its size, as long as the owner
    // delivers within the time bound. Protocol targets (TARGETS, TIMESTAMP, ...) are left out.
    void Store();
    // Puts the snapshot back (an empty snapshot empties the clipboard); it can be restored again.
    void Restore();

    // Puts a text on the clipboard; with clear unset the other formats there stay. An empty text
    // changes nothing.
    void Copy(const QString &text, bool clear);
    // Empties the clipboard.
    void Clear();

    // Puts a text on the clipboard or the primary selection, marked for clipboard managers as a
    // secret to keep out of their history. A hidden text (the value of a masked field) is
    // remembered by a keyed digest, never as itself, for TakeBackHidden. An empty text changes
    // nothing.
    void CopySecret(const QString &text, QClipboard::Mode mode, bool hidden);
    // Marks the text the program owns now on the clipboard or the primary selection (a copy or a
    // selection in a text box) as holding a hidden value, whole or in part: remembered by a keyed
    // digest, for TakeBackHidden. Does nothing where another program owns it.
    void NoteOwnedHidden(QClipboard::Mode mode);
    // Empties the clipboard and the primary selection where each still holds the hidden text
    // CopySecret put there last, or where the program still owns it and either NoteOwnedHidden
    // marked that text or holdsHiddenValue says it holds a hidden value; whatever else they hold,
    // and whatever another program owns, stays. The marks are forgotten.
    void TakeBackHidden(const std::function<bool(const QString &)> &holdsHiddenValue);
    // The text as CopySecret puts it: the platform's line breaks, marked as a secret.
    static void PutSecret(QMimeData &data, const QString &text);

    // The clipboard's text up to the first NUL, with CR LF line breaks.
    [[nodiscard]] QString GetUniText() const;
    // Whether the clipboard offers data of a format id (text for 1 and 13, files for 15).
    [[nodiscard]] bool IsDataAvailableForFormat(int formatId) const;

    // Program text (CR LF) as it goes on the clipboard (LF), and clipboard text (any line
    // breaks, possibly a NUL) as the program takes it.
    [[nodiscard]] static QString toClipboardText(const QString &text);
    [[nodiscard]] static QString fromClipboardText(const QString &text);

private:
    [[nodiscard]] QByteArray digest(const QString &platformText) const;

    std::chrono::milliseconds m_storeTime;
    std::unique_ptr<QMimeData> m_snapshot;
    // Key of the digests, new for every instance, so a digest tells nothing outside the process.
    QByteArray m_digestKey;
    // Digest of the hidden text put on the clipboard and on the primary selection; empty: none.
    std::array<QByteArray, 2> m_hiddenDigest;
    // Digest of the owned text NoteOwnedHidden marked on each; empty: none.
    std::array<QByteArray, 2> m_ownedHiddenDigest;
};
