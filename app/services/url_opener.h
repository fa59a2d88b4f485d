#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace lirva::app::services {

// Opens a URL outside the application (browser, mail client).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    [[nodiscard]] virtual bool canOpen(const QUrl &url) const = 0;
    // False when the URL was refused or the system could not open it.
    virtual bool open(const QUrl &url) = 0;
};

// Only web and mail links leave the application: a link from a push message
// or a server must not start a local program, open a file or reach a custom
// handler ("file:", "javascript:", "smb:", other apps' schemes).
[[nodiscard]] bool isAllowedExternalUrl(const QUrl &url);

// Puts the allow-list in front of another opener.
class SafeUrlOpener final : public UrlOpener {
public:
    explicit SafeUrlOpener(UrlOpener &inner) : inner_(inner) {}
    [[nodiscard]] bool canOpen(const QUrl &url) const override;
    bool open(const QUrl &url) override;

private:
    UrlOpener &inner_;
};

// The desktop's handler for the URL's scheme.
class DesktopUrlOpener final : public UrlOpener {
public:
    [[nodiscard]] bool canOpen(const QUrl &url) const override;
    bool open(const QUrl &url) override;
};

} // namespace lirva::app::services
