#pragma once

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>

// The copy stack's window: one row per queued value, the next one set apart, on a background that
// is cut out of the window so that only the texts show. It stays on top, never takes the focus
// and lets the pointer through to the window below. A long queue shows its first rows and a row
// that counts the others, and the window stays on the screen.
class frmCopyStack : public QWidget {
    Q_OBJECT

public:
    explicit frmCopyStack(QWidget *parent = nullptr);

    // Rebuilds the rows, at most MaxRows of them and as many as the screen holds, the last one
    // counting the rows left out; the window is sized to them.
    void ShowRows(const QStringList &rows);
    // Puts the window's top-left corner at corner, 20 px below the pointer; a window that would
    // reach past the screen's bottom goes above the pointer, and it is kept inside the screen.
    void Place(QPoint corner);
    // The row captions as shown, first to last.
    [[nodiscard]] QStringList rowTexts() const;

    // The most rows shown, the row that counts the others included.
    static constexpr int MaxRows = 13;

    QLabel *lblSI0 = nullptr;       // the hidden template row
    QList<QLabel *> lblSI;          // rows 1 to Count
};
