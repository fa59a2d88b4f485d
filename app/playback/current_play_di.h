#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::playback {

struct CurrentPlayBlocDeps;

class CurrentPlayBloc;
class CurrentPlayDeviceRegistry;
class CurrentPlayManager;
class SongPlayPort;

// Registers current play: the current-play cache ("currentPlay", entries
// kept 30 days) and the shared-session view (`CurrentPlayManager`) in the
// service-base scope; the primary bloc, the registry of device blocs, the
// play-control service and the playback port (`SongPlayPort`) in the
// screen-user scope. `bloc` is the one accessor through which playback
// commands reach the right bloc; `play` the one road of a list of songs.
class CurrentPlayDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    // `dataFolder`: where the cache database lives (the application's data
    // folder when empty).
    explicit CurrentPlayDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("CurrentPlayDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    // The now-playing page joins the page registry here once it lands.
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    // The selected device's bloc, else the primary device's, else the
    // primary bloc.
    [[nodiscard]] static std::shared_ptr<CurrentPlayBloc>
    bloc(base::di::ServiceContainer &container);
    // The playback port over the selected device's bloc; null before the
    // screen-user scope is registered.
    [[nodiscard]] static std::shared_ptr<SongPlayPort> play(base::di::ServiceContainer &container);
    // Null unless a registry is registered that owns the primary bloc.
    [[nodiscard]] static std::shared_ptr<CurrentPlayDeviceRegistry>
    deviceRegistry(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<CurrentPlayManager>
    manager(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    cacheManager(base::di::ServiceContainer &container);
    // The app is ending: writes the queue change the primary bloc still
    // holds in its save debounce and completes once its cache writes have
    // finished. Nothing when the primary bloc was never made.
    [[nodiscard]] static QCoro::Task<void>
    flushPendingWritesAsync(base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

// What the bloc factory builds a bloc with, from what the container holds:
// the primary bloc's scheduler is the Qt one; a test swaps in its own.
[[nodiscard]] CurrentPlayBlocDeps currentPlayBlocDeps(base::di::ServiceContainer &container);

} // namespace lirva::app::playback
