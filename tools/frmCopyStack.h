#pragma once

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>

// The copy stack's window: one row per queued value, the next one set apart, on a background that
// is cut out of the window so that only the texts show. It stays on top, never takes the focus
// and lets the pointer through to the window below.
class frmCopyStack : public QWidget {
    Q_OBJECT

public:
    explicit frmCopyStack(QWidget *parent = nullptr);

    // Rebuilds the rows; the window is sized to them.
    void ShowRows(const QStringList &rows);
    // The row captions as shown, first to last.
    [[nodiscard]] QStringList rowTexts() const;

    QLabel *lblSI0 = nullptr;       // the hidden template row
    QList<QLabel *> lblSI;          // rows 1 to Count
};
