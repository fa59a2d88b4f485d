#include "app/auth/common/browser_launcher.h"

#include <QtGui/QDesktopServices>

namespace lirva::app::auth {

QCoro::Task<bool> DesktopBrowserLauncher::launchAsync(QUrl uri) {
    if (!uri.isValid() || uri.scheme() != QStringLiteral("https")) {
        co_return false;
    }
    co_return QDesktopServices::openUrl(uri);
}

} // namespace lirva::app::auth
