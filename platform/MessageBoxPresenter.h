#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <functional>

class QWidget;

// Message boxes in the style values the program's logic uses: buttons (0 OK, 1 OK/Cancel,
// 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel) + icon (16 critical, 32 question,
// 48 exclamation, 64 information) + default button (0 first, 256 second, 512 third) + 4096 for a
// box that stays on top of everything, + NoTypedAheadKeys. The answer is the button: 1 OK, 2 Cancel, 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No.
namespace MessageBoxStyle {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;
inline constexpr int SystemModal = 4096;
// The box takes no key typed before it appeared: for a short moment after it shows every key is
// dropped, and so is the repeat or release of a key pressed before.
inline constexpr int NoTypedAheadKeys = 0x10000;
} // namespace MessageBoxStyle

namespace MessageBoxAnswer {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MessageBoxAnswer

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows the box modally and returns the answer. Line breaks in the text may be CR LF or lone CR.
    [[nodiscard]] virtual int show(const QString &text, const QString &caption, int style,
                                   QWidget *owner) = 0;
};

// The real box: a QMessageBox, application-modal; style 4096 keeps it above other windows.
class QtMessageBoxPresenter final : public MessageBoxPresenter {
public:
    [[nodiscard]] int show(const QString &text, const QString &caption, int style, QWidget *owner) override;

    // The text as the box shows it: every CR LF and lone CR becomes one line break.
    [[nodiscard]] static QString displayText(const QString &text);
};

// Shows nothing: records each box and answers from a script (then the fallback answer).
class FakeMessageBoxPresenter final : public MessageBoxPresenter {
public:
    struct Shown {
        QString text;
        QString caption;
        int style = 0;
        QPointer<QWidget> owner;
    };
    QList<Shown> shown;
    QList<int> answers;
    int fallbackAnswer = MessageBoxAnswer::Ok;
    // Called while a box is "open", as the real one lets timers run: tests look at state there.
    std::function<void()> whileShown;

    [[nodiscard]] int show(const QString &text, const QString &caption, int style, QWidget *owner) override;
};
