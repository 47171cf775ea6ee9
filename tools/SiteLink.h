#pragma once

#include <QUrl>

// True when link is an address on site: the same scheme, host and port (the scheme's default
// port when none is written), and no user name or password in it. Links and redirects that come
// from the network are held to this before they are opened or followed.
[[nodiscard]] bool IsOnSite(const QUrl &link, const QUrl &site);
