/*
 * Decides which links may leave the application and passes the accepted ones on: the allow-list is
 * asked first, and the wrapped opener is reached only when it agrees.
 */
#include "app/services/url_opener.h"

#include <QtGui/QDesktopServices>

namespace lirva::app::services {

bool isAllowedExternalUrl(const QUrl &url) {
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        // A web link without a host is not a web page ("https:/etc/passwd").
        return !url.host().isEmpty();
    }
    // The address is the path here; "mailto:?subject=Hi" has no path but a query and passes, while
    // a bare "mailto:" is refused.
    if (scheme == QLatin1String("mailto")) {
        return !url.path().isEmpty() || url.hasQuery();
    }
    return false;
}

bool SafeUrlOpener::canOpen(const QUrl &url) const {
    return isAllowedExternalUrl(url) && inner_.canOpen(url);
}

bool SafeUrlOpener::open(const QUrl &url) {
    if (!isAllowedExternalUrl(url)) {
        return false;
    }
    return inner_.open(url);
}

bool DesktopUrlOpener::canOpen(const QUrl &url) const {
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlOpener::open(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

} // namespace lirva::app::services
