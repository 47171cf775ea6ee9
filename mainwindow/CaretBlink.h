#pragma once

#include <QObject>
#include <QTimer>

// Text carets blink only for a while after the last input, as the desktop's own carets do; then
// they stay on, steady, and the program is not woken twice a second to draw them. A key press, a
// button press or a focus change anywhere in the program sets them blinking again. While it
// lives, it owns the application's cursor flash time; it gives the desktop's value back at the end.
class CaretBlink : public QObject {
    Q_OBJECT

public:
    // How long carets blink after the last input.
    static constexpr int BlinkMs = 5000;

    CaretBlink();
    ~CaretBlink() override;
    CaretBlink(const CaretBlink &) = delete;
    CaretBlink &operator=(const CaretBlink &) = delete;

    // Carets blink now (true), or stay on until the next input.
    [[nodiscard]] bool blinking() const;

    // Runs from the last input; at its end the carets stop blinking.
    QTimer tmrBlink;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wake();
    void rest();

    // The desktop's flash time; 0 where carets never blink.
    const int m_flashMs;
};
