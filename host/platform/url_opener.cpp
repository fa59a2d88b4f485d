/*
 * Opens web and mail links through QDesktopServices, with one check shared by the query and the
 * open. Applications are out of reach here: looking one up gives nothing, and opening one fails
 * with a PlayerError.
 */
#include "host/platform/url_opener.h"

#include "host/platform/player_error.h"

#include <QtGui/QDesktopServices>

namespace lirva::host::platform {

bool isOpenableExternalUrl(const QUrl &url) {
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    // A mail link has no host; its address is the path, so a bare "mailto:" is refused.
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

bool DesktopUrlOpener::canOpenUrl(const QUrl &url) const {
    return isOpenableExternalUrl(url);
}

bool DesktopUrlOpener::openUrl(const QUrl &url) {
    if (!isOpenableExternalUrl(url)) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

std::optional<QString>
DesktopUrlOpener::applicationLocation(const QString &bundleIdentifier) const {
    static_cast<void>(bundleIdentifier);
    // Applications are not looked up by identifier on this platform.
    return std::nullopt;
}

QCoro::Task<bool> DesktopUrlOpener::openApplicationAsync(QString location) {
    static_cast<void>(location);
    throw PlayerError(
        QString::fromLatin1(error_domain::kPlayback), 4,
        QStringLiteral("Applications cannot be opened by location on this platform."));
    // Never reached, but it makes this a coroutine, so the error reaches the caller when the task
    // is awaited.
    co_return false;
}

} // namespace lirva::host::platform
