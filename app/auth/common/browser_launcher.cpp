#include "app/auth/common/browser_launcher.h"

#include "app/base/config/api_base.h"

#include <QtGui/QDesktopServices>

namespace lirva::app::auth {

QCoro::Task<bool> DesktopBrowserLauncher::launchAsync(QUrl uri) {
    // Plain http only for a page on this machine (the local services of a
    // development set-up), never for one that crosses the network.
    const bool secure = uri.scheme() == QStringLiteral("https");
    const bool local =
        uri.scheme() == QStringLiteral("http") && base::config::ApiBase::isLoopbackHost(uri.host());
    if (!uri.isValid() || (!secure && !local)) {
        co_return false;
    }
    co_return QDesktopServices::openUrl(uri);
}

} // namespace lirva::app::auth
