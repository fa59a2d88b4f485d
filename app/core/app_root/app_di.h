#pragma once

#include "app/base/di/di_delegate.h"

#include <functional>

#include <memory>

namespace lirva::app::base::foreground {
class ForegroundReturns;
}

namespace lirva::app::services::update {
class AppVersionCheck;
}

namespace lirva::app::core::app_root {

class ForegroundHook;

// The root's own services, in the screen-base scope: the one-time version
// check, the foreground hook and what the Navigates' opens report (haptics,
// album and playlist analytics). `AppDi::start` puts them to work once the
// root is on screen, and acts on a pending shared-playback wake then and at
// every lifecycle change.
class AppDi final : public base::di::ScreenBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AppDi"); }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;

    [[nodiscard]] static std::shared_ptr<services::update::AppVersionCheck>
    versionCheck(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<ForegroundHook>
    foregroundHook(const base::di::ServiceContainer &container);
    // The hook runs at each return to the foreground that `returns` tells.
    static void followForegroundReturns(base::foreground::ForegroundReturns &returns,
                                        ForegroundHook &hook);

    // Starts the version check (once per process, not awaited), follows the
    // application's returns to the foreground and the interface language
    // (stored, and the window's reading direction). Does nothing for what
    // is not registered.
    static void start(base::di::ServiceContainer &container);
    // Follows the interface language (once per process): stores it, turns
    // the window's reading direction, then runs `rebuildRoot`. `start` does
    // it too, without a rebuild, when nothing follows the language yet.
    static void followLocale(base::di::ServiceContainer &container,
                             std::function<void()> rebuildRoot);
};

} // namespace lirva::app::core::app_root
