#pragma once

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QDateEdit;
class QPushButton;
class QTimeEdit;
class RichText;

// The date and time text written into records (the value of "Event: " lines): the user's short
// date with a four-digit year, a blank and the time as "HH:mm". Parsing it back with the
// program's date reading gives the same minute.
namespace DateText {
[[nodiscard]] QString format(QDate date, QTime time, const QLocale &locale = QLocale());
}

// The date dialog: picks a date and a time and writes them into the record editor at its caret.
// Created once; later shows keep the values last chosen.
class frmDate : public QWidget {
    Q_OBJECT

public:
    explicit frmDate(QWidget *parent = nullptr);
    ~frmDate() override;

    // Shows the dialog at a screen point for the editor and takes the foreground.
    void ShowAt(RichText *editor, const QPoint &screenPoint);
    void cmdOK_Click();
    // Hides without inserting and gives the focus back to the editor.
    void HideMe();
    // Hides the dialog once it is no longer in front or the main window is hidden.
    void tmrClose_Timer();

    QDateEdit *pDate = nullptr;
    QTimeEdit *pTime = nullptr;
    QPushButton *cmdOK = nullptr;
    QTimer tmrClose;
    QPointer<RichText> txtEdit;

    // Whether the main window is visible; by default always.
    std::function<bool()> mainWindowVisible;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
