#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

// The result of the update check: the running version, and what the maker's version file last
// said. The file is lines of "name: value"; "version", "description" and "downloadlink" are read.
class clsVersion {
public:
    // The running version from the build and the maker's home page from the build settings.
    clsVersion();
    // A given running version ("major.minor.revision") and home page.
    clsVersion(const QString &currentVersion, const QUrl &homePage);

    // Reads a version file. True when it named a version; then Checked is set. Every other
    // field but CurVer is set afresh.
    bool Read(const QString &text);

    // 1 when a is newer than b, -1 when older, 0 when equal or when either has fewer than three
    // parts. A part that is no whole number, or a version too large to count, counts as 0.
    [[nodiscard]] static int CompareVer(const QString &a, const QString &b);

    // True when a link lies on the home page's site (IsOnSite).
    [[nodiscard]] bool OnHomeSite(const QString &link) const;

    // The value of a name of the last version file (names compared without regard to case).
    [[nodiscard]] QString Param(const QString &name) const;

    [[nodiscard]] const QUrl &HomePage() const { return m_homePage; }

    QString CurVer;
    QString NewVer;
    QString Description;
    bool NeedUpdate = false;
    bool Beta = false;
    // The page to open for the new version; the home page unless the file named one on its site.
    QString DownloadLink;
    bool Checked = false;
    // Every name of the last version file, case-folded, with its first value.
    QHash<QString, QString> Params;

private:
    QUrl m_homePage;
};
