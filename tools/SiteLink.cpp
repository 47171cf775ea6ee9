/*
 * Tells whether a link points at a site: same scheme and host without regard to case, same port, a
 * host present and no user info.
 */
#include "tools/SiteLink.h"

namespace {

int effectivePort(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return url.port(443);
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return url.port(80);
    // Other schemes get no default port here: port() gives -1 when none is written.
    return url.port();
}

} // namespace

bool IsOnSite(const QUrl &link, const QUrl &site)
{
    return link.isValid() && !link.isRelative() && link.userInfo().isEmpty() && !link.host().isEmpty()
           && link.scheme().compare(site.scheme(), Qt::CaseInsensitive) == 0
           && link.host().compare(site.host(), Qt::CaseInsensitive) == 0 && effectivePort(link) == effectivePort(site);
}
