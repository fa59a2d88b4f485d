#pragma once

#include "app/ui/theme/platform_brightness.h"

#include <QtDBus/QDBusConnection>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QDBusMessage;

namespace lirva::app::ui::theme {

// What the desktop's settings portal says of its colour scheme
// (org.freedesktop.appearance color-scheme): 0 no preference, 1 dark,
// 2 light. Any other value counts as no preference.
enum class PortalColorScheme {
    noPreference,
    preferDark,
    preferLight,
};

[[nodiscard]] PortalColorScheme portalColorScheme(const QVariant &value);

// The desktop's dark style as the freedesktop settings portal reports it,
// followed through its SettingChanged signal. Where the portal has no
// preference, or no portal runs on the session bus, the answer is the
// fallback's (the palette the platform theme hands to Qt), and the
// fallback's changes pass through.
class PortalPlatformBrightness final : public PlatformBrightness {
    Q_OBJECT

public:
    static constexpr auto kService = "org.freedesktop.portal.Desktop";
    static constexpr auto kPath = "/org/freedesktop/portal/desktop";
    static constexpr auto kInterface = "org.freedesktop.portal.Settings";
    static constexpr auto kNamespace = "org.freedesktop.appearance";
    static constexpr auto kKey = "color-scheme";
    // A portal that does not answer by then counts as missing.
    static constexpr int kReadTimeoutMs = 1000;

    PortalPlatformBrightness(QDBusConnection bus, std::unique_ptr<PlatformBrightness> fallback,
                             QObject *parent = nullptr);
    ~PortalPlatformBrightness() override;

    [[nodiscard]] Brightness current() const override;
    // Reads the scheme once (bounded by kReadTimeoutMs).
    QCoro::Task<void> settle() override;

    // None until the portal answered, and when it did not.
    [[nodiscard]] std::optional<PortalColorScheme> scheme() const { return scheme_; }

private slots:
    // Takes the whole message: a signal of another shape is ignored.
    void onSettingChanged(const QDBusMessage &message);

private:
    void apply(std::optional<PortalColorScheme> scheme);

    QDBusConnection bus_;
    std::unique_ptr<PlatformBrightness> fallback_;
    std::optional<PortalColorScheme> scheme_;
    Brightness shown_;
    bool settled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lirva::app::ui::theme
