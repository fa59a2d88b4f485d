#pragma once

#include "app/core/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::app::core::di {
class ServiceContainer;
}

namespace lirva::app::playback {

struct CurrentPlayBlocDeps;

class CurrentPlayBloc;
class CurrentPlayDeviceRegistry;
class CurrentPlayManager;

// Registers current play: the current-play cache ("currentPlay", entries
// kept 30 days) and the shared-session view (`CurrentPlayManager`) in the
// service-base scope; the primary bloc, the registry of device blocs and the
// play-control service in the screen-user scope. `bloc` is the one accessor
// through which playback commands reach the right bloc.
class CurrentPlayDi final
    : public core::di::ServiceBaseDIDelegate
    , public core::di::ScreenBaseDIDelegate
    , public core::di::ScreenUserDIDelegate {
public:
    // `dataFolder`: where the cache database lives (the application's data
    // folder when empty).
    explicit CurrentPlayDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("CurrentPlayDi"); }
    void registerServiceBaseScope(core::di::ServiceContainer &container,
                                  core::di::Environment environment) override;
    // The now-playing page joins the page registry here once it lands.
    void registerScreenBaseScope(core::di::ServiceContainer &container) override;
    void registerScreenUserScope(core::di::ServiceContainer &container,
                                 core::di::Environment environment) override;

    // The selected device's bloc, else the primary device's, else the
    // primary bloc.
    [[nodiscard]] static std::shared_ptr<CurrentPlayBloc>
    bloc(core::di::ServiceContainer &container);
    // Null unless a registry is registered that owns the primary bloc.
    [[nodiscard]] static std::shared_ptr<CurrentPlayDeviceRegistry>
    deviceRegistry(core::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<CurrentPlayManager>
    manager(core::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    cacheManager(core::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

// What the bloc factory builds a bloc with, from what the container holds:
// the primary bloc's scheduler is the Qt one; a test swaps in its own.
[[nodiscard]] CurrentPlayBlocDeps currentPlayBlocDeps(core::di::ServiceContainer &container);

} // namespace lirva::app::playback
