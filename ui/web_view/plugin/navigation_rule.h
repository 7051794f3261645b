#pragma once

// Which addresses the side panel may show. The panel is for one page, the
// translation page; the engine may run without its sandbox (as root), so the
// panel keeps to that page's own site whatever the page or the user asks:
//
// - the whole page (the main frame, links, scripts, redirects, new windows)
//   only on the translation page's host: same host, same port, and the same
//   scheme (or https where the page is http);
// - frames inside the page also on the hosts that share the page host's
//   parent domain (for fanyi.baidu.com: *.baidu.com) and with the content a
//   page makes itself (about:, data:, blob:).
//
// Images, scripts and other resources a page fetches are not navigations and
// are not limited here.

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace tinkvell::web_view {

// The port of an address, with the scheme's default filled in; -1 when it has none.
[[nodiscard]] inline int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

// The host's parent domain ("baidu.com" for "fanyi.baidu.com"); empty for
// addresses and for hosts of fewer than three labels.
[[nodiscard]] inline QString parentDomain(const QString& host)
{
    if (!QHostAddress(host).isNull() || host.count(u'.') < 2) {
        return {};
    }
    return host.mid(host.indexOf(u'.') + 1);
}

// True when the main frame of the panel may show `target`, the translation page being `home`.
[[nodiscard]] inline bool pageAllowed(const QUrl& home, const QUrl& target)
{
    if (!home.isValid() || !target.isValid()) {
        return false;
    }
    const QString homeScheme = home.scheme();
    const QString scheme = target.scheme();
    const bool schemeFits = scheme == homeScheme || (homeScheme == u"http" && scheme == u"https");
    if (!schemeFits || target.host().compare(home.host(), Qt::CaseInsensitive) != 0) {
        return false;
    }
    const bool bothDefault = home.port() == -1 && target.port() == -1;
    return bothDefault || effectivePort(target) == effectivePort(home);
}

// True when a frame inside the panel's page may show `target`.
[[nodiscard]] inline bool frameAllowed(const QUrl& home, const QUrl& target)
{
    const QString scheme = target.scheme();
    if (scheme == u"about" || scheme == u"data" || scheme == u"blob") {
        return true;
    }
    if (pageAllowed(home, target)) {
        return true;
    }
    const QString parent = parentDomain(home.host().toLower());
    const QString host = target.host().toLower();
    const bool webScheme = scheme == u"https" || (scheme == u"http" && home.scheme() == u"http");
    return webScheme && !parent.isEmpty() && (host == parent || host.endsWith(u'.' + parent));
}

} // namespace tinkvell::web_view
