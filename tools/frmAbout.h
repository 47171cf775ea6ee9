#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class clsVersion;

// The about box: the running version, the result of the last update check with a link to the
// download page, a notice, and links to the feedback page and the maker's home page. A click on
// the background closes it; a click on a link opens the page and leaves it open.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Fills the lines from the update check's result; run on every showing.
    void Form_Load(const clsVersion &version);

    QLabel *Image1 = nullptr;
    QLabel *lblVer = nullptr;
    QLabel *lblLastVer = nullptr;
    QLabel *lblCopy = nullptr;
    QLabel *lblFeedback = nullptr;
    QLabel *lblSite = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static void open(const QString &address);

    QString m_downloadLink;
    QString m_homePage;
};
