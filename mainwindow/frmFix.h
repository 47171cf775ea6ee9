#pragma once

#include <QRect>
#include <QWidget>

// The pin button on the main window's top edge, shown while the window is an edge panel. A click
// switches "SlideOut": when on, the window also slides away as soon as another program comes to
// the front, and the pin turns half transparent.
// A small window of its own, kept above the main window, so that it never lies over a control
// nor over the window manager's title and buttons; it stays out of the task bar and never takes
// the focus.
class frmFix : public QWidget {
    Q_OBJECT

public:
    explicit frmFix(QWidget *mainWindow);

    // Transparency by the setting: 105 of 255 opaque when on, opaque when off.
    void Init();
    void Form_Click();

    // How opaque the pin is drawn, 0 to 1.
    [[nodiscard]] double opacity() const { return m_opacity; }

    // The pin's place for a main window with this frame and client area (screen pixels) whose
    // toolbar has an empty stretch from freeLeft to freeRight (screen x, right exclusive): in
    // that stretch, as near the middle as it allows, clear of the title bar's text and buttons;
    // where it is too narrow, just above the frame.
    [[nodiscard]] static QRect Place(const QRect &frame, const QRect &client, int freeLeft, int freeRight);

    static constexpr int PinWidth = 49;
    static constexpr int PinHeight = 20;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_mainWindow;
    double m_opacity = 1.0;
};
