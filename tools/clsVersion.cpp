/*
 * Holds the outcome of an update check. Read splits a version file into case-folded names, each
 * with its first value, and takes the version, description and download link from them. It then
 * compares the offered version with the running one through CompareVer, which turns the first
 * three dot-separated parts of each version into one number. A download link off the home page's
 * site is replaced by the home page, so the link opened later stays on that site.
 */
#include "tools/clsVersion.h"

#include "BuildSettings.h"
#include "foundation/api_text.h"
#include "tools/SiteLink.h"

#include <QStringList>
#include <QVersionNumber>

#include <optional>

namespace {

QString runningVersion()
{
    const QVersionNumber version = QVersionNumber::fromString(QString::fromLatin1(BuildSettings::ProgramVersion));
    return QStringLiteral("%1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion());
}

// major × 10^8 + minor × 10^6 + revision in 64 bits; nothing when a part is no number or the
// sum does not fit.
std::optional<qint64> versionValue(const QStringList &parts)
{
    // "3.12.45" gives 3 × 10^8 + 12 × 10^6 + 45 = 312000045. Only the first three parts are read.
    static constexpr qint64 weights[] = {100000000, 1000000, 1};
    qint64 value = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Blanks around a part are allowed, so "3. 12 .45" reads like "3.12.45".
        const qint64 part = parts.at(i).trimmed().toLongLong(&ok);
        qint64 weighted = 0;
        // A huge part such as 10^12 in the major place overflows the multiplication, and the whole
        // version has no value.
        if (!ok || __builtin_mul_overflow(part, weights[i], &weighted) || __builtin_add_overflow(value, weighted, &value))
            return std::nullopt;
    }
    return value;
}

} // namespace

// The build's version string and site address go through the other constructor.
clsVersion::clsVersion() : clsVersion(runningVersion(), QUrl(QString::fromUtf8(BuildSettings::SiteUrl))) {}

clsVersion::clsVersion(const QString &currentVersion, const QUrl &homePage)
    : CurVer(currentVersion), DownloadLink(homePage.toString()), m_homePage(homePage)
{
}

bool clsVersion::Read(const QString &text)
{
    // Trimming the carriage return lets files with CRLF line ends read like LF ones.
    static const QString trimmed = QStringLiteral(" \r");
    Params.clear();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = api::TrimChars(QStringView(line).left(colon), trimmed).toCaseFolded();
        // Where a name repeats, its first value stays.
        if (!Params.contains(name))
            Params.insert(name, api::TrimChars(QStringView(line).mid(colon + 1), trimmed));
    }

    // Cleared first, so a file without a version leaves no update flag from an earlier read.
    NeedUpdate = false;
    Beta = false;
    NewVer = Param(QStringLiteral("version"));
    Description = Param(QStringLiteral("description"));
    // A missing downloadlink gives an empty string, which OnHomeSite refuses, so the home page is
    // used.
    DownloadLink = Param(QStringLiteral("downloadlink"));
    // Only a page on the maker's own site is offered: the link is opened on a click.
    if (!OnHomeSite(DownloadLink))
        DownloadLink = m_homePage.toString();

    // An empty NewVer splits into one part, so CompareVer gives 0 and both flags stay false.
    // Checked is only ever set here, never cleared.
    const int comparison = CompareVer(NewVer, CurVer);
    NeedUpdate = comparison == 1;
    Beta = comparison == -1;
    if (NewVer.isEmpty())
        return false;
    Checked = true;
    return true;
}

int clsVersion::CompareVer(const QString &a, const QString &b)
{
    const QStringList partsA = a.split(QLatin1Char('.'));
    const QStringList partsB = b.split(QLatin1Char('.'));
    if (partsA.size() < 3 || partsB.size() < 3)
        return 0;
    // A part that is no number counts as 0. "x.1.2" against "1.0.0" is 0 against 100000000, which
    // gives -1.
    const qint64 valueA = versionValue(partsA).value_or(0);
    const qint64 valueB = versionValue(partsB).value_or(0);
    return valueA > valueB ? 1 : valueA < valueB ? -1 : 0;
}

bool clsVersion::OnHomeSite(const QString &link) const
{
    // Parsed in strict mode, so malformed text is not patched up into an address.
    return !link.isEmpty() && IsOnSite(QUrl(link, QUrl::StrictMode), m_homePage);
}

QString clsVersion::Param(const QString &name) const
{
    // Folded like the keys Read stored. An absent name gives an empty string.
    return Params.value(name.toCaseFolded());
}
