#pragma once

#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

namespace lirva::app::auth {

// Opens a web page in the user's default browser, outside the app.
class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    // False when the page could not be opened.
    [[nodiscard]] virtual QCoro::Task<bool> launchAsync(QUrl uri) = 0;
};

// Through the desktop's URL handler. Only https pages, or http ones on this
// machine's loopback: a sign-in page is never a local file or another
// program's scheme.
class DesktopBrowserLauncher final : public BrowserLauncher {
public:
    [[nodiscard]] QCoro::Task<bool> launchAsync(QUrl uri) override;
};

} // namespace lirva::app::auth
