#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::host::platform {

// Only these kinds of link may be handed to other applications on behalf of
// the application library: web pages and mail. Anything else (files,
// custom schemes that launch programs) could run code it chose.
[[nodiscard]] bool isOpenableExternalUrl(const QUrl &url);

// The desktop's way to open links and other applications.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Whether some application would open the link.
    [[nodiscard]] virtual bool canOpenUrl(const QUrl &url) const = 0;
    // Hands the link to its application; false when that failed.
    virtual bool openUrl(const QUrl &url) = 0;
    // Where the application with this identifier is installed, if it is.
    [[nodiscard]] virtual std::optional<QString>
    applicationLocation(const QString &bundleIdentifier) const = 0;
    // Opens the application; true when it is running afterwards. Fails with
    // PlayerError.
    [[nodiscard]] virtual QCoro::Task<bool> openApplicationAsync(QString location) = 0;
};

// QDesktopServices behind the policy of `isOpenableExternalUrl`.
class DesktopUrlOpener final : public UrlOpener {
public:
    [[nodiscard]] bool canOpenUrl(const QUrl &url) const override;
    bool openUrl(const QUrl &url) override;
    [[nodiscard]] std::optional<QString>
    applicationLocation(const QString &bundleIdentifier) const override;
    [[nodiscard]] QCoro::Task<bool> openApplicationAsync(QString location) override;
};

} // namespace lirva::host::platform
