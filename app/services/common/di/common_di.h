#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::toolkit {
class BinaryMessenger;
}

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::services::cache_base {
class TaskSaver;
}

namespace lirva::app::services::common {
class AudioService;
struct AudioServiceHooks;
namespace lirva {
class LirvaService;
}
} // namespace lirva::app::services::common

namespace lirva::app::services::common::di {

// Registers the common services of playback and of the legacy backend, in
// this order, each built once what it depends on is ready: the task
// database (entries kept 7 days), `TaskSaver`, the rating task queue
// ("sync_rating_songs"), `LirvaService` over the legacy road (after the task
// saver and the settings database, which keeps its share memo), the
// song-rating backend over it, the recents written through it
// (`RecentPlays`), and `AudioService` (after both; only where the host's
// channels are reachable: a messenger given here or registered in the
// container). Building the audio service also starts the app's one view of
// the output volume, so the host's volume events have their listener from
// start-up on. Last, `VibrationService` (after `SettingsService`).
class CommonDi final : public base::di::ServiceBaseDIDelegate {
public:
    static constexpr const char *kTaskManagerName = "sync_rating_songs";

    // `dataFolder`: where the task database lives (the application's data
    // folder when empty).
    explicit CommonDi(toolkit::BinaryMessenger *messenger = nullptr, QString dataFolder = {})
        : m_messenger(messenger), m_dataFolder(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("CommonDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<AudioService>
    audioService(const base::di::ServiceContainer &container);
    // The clock of the player's tick and watchdogs: a `utils::Scheduler`
    // registered in the container (a test's virtual one), else the Qt one.
    [[nodiscard]] static utils::Scheduler &scheduler(const base::di::ServiceContainer &container);
    // What the player service tells the rest of the app: analytics, the
    // recents (when registered), the song of a listening statistic and its
    // post, and the subscription offer of the host-never-answered watchdog,
    // sent over the host's "/music" channel on `messenger`.
    [[nodiscard]] static AudioServiceHooks audioHooks(base::di::ServiceContainer &container,
                                                      toolkit::BinaryMessenger &messenger);
    [[nodiscard]] static std::shared_ptr<cache_base::TaskSaver>
    taskSaver(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    taskCacheManager(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<lirva::LirvaService>
    lirvaService(const base::di::ServiceContainer &container);

private:
    toolkit::BinaryMessenger *m_messenger;
    QString m_dataFolder;
};

} // namespace lirva::app::services::common::di
