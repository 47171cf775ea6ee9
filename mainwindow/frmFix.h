#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

// The pin button on the main window's top edge, shown while the window is an edge panel. A click
// switches "SlideOut": when on, the window also slides away as soon as another program comes to
// the front, and the pin turns half transparent.
class frmFix : public QWidget {
    Q_OBJECT

public:
    explicit frmFix(QWidget *mainWindow);

    // Transparency by the setting: 105 of 255 opaque when on, opaque when off.
    void Init();
    void Form_Click();

    static constexpr int PinWidth = 49;
    static constexpr int PinHeight = 20;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QGraphicsOpacityEffect *m_opacity = nullptr;
};
