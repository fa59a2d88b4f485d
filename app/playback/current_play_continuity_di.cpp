/*
 * Fills the continuity hooks from the services registered at the moment of the call, leaving a
 * hook empty when its service is missing. The settings store and service are looked up once and
 * shared with their hooks, whereas the catalogue is fetched from the container on every station
 * request. Stored values and catalogue responses are turned into optionals here, so the hooks'
 * users see neither raw indexes nor response objects.
 */
#include "app/playback/current_play_continuity_di.h"

#include "app/base/di/service_container.h"
#include "app/playback/current_play_song_side.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"

namespace lirva::app::playback {

namespace {
// The catalogue service's name in the container.
const QString kContinuityCatalogName = QStringLiteral("_catalogAppleHttpsService");
// The stored index: 0 none, 1 shuffle; anything else is no setting.
QCoro::Task<std::optional<services::common::ShuffleState>>
currentPlayStoredShuffleAsync(std::shared_ptr<services::settings::SettingsService> settings) {
    // The service pointer is a by-value parameter, so the coroutine frame keeps the service alive
    // while this read is suspended.
    const int index = co_await settings->shuffle();
    if (index == 1) {
        co_return services::common::ShuffleState::shuffle;
    }
    if (index == 0) {
        co_return services::common::ShuffleState::none;
    }
    co_return std::nullopt;
}
} // namespace

QCoro::Task<std::optional<apple::Station>>
currentPlaySongStationAsync(services::network::CatalogAppleHttpsService &catalog, QString songId,
                            QString storefront) {
    const auto response =
        co_await catalog.getSongRelationship(std::move(songId), std::move(storefront));
    // A missing response and an empty relationship both end as no station; the check also guards
    // the front() below.
    if (!response || response->data.empty()) {
        co_return std::nullopt;
    }
    co_return apple::Station::fromMap(response->data.front());
}

CurrentPlayContinuityDeps currentPlayContinuityDeps(base::di::ServiceContainer &container) {
    CurrentPlayContinuityDeps deps;
    if (container.isRegistered<services::settings::SettingsStore>()) {
        std::shared_ptr<services::settings::SettingsStore> store =
            container.get<services::settings::SettingsStore>();
        deps.setInfinitePlayback = [store](bool enabled) { store->setInfinitePlayback(enabled); };
    }
    if (container.isRegistered<services::network::CatalogAppleHttpsService>(
            kContinuityCatalogName)) {
        // The hook holds a plain pointer, so the container must outlive it. After the first
        // co_await the lambda uses only its parameters and the local catalog, since captures live
        // in the closure and not in the coroutine frame.
        base::di::ServiceContainer *where = &container;
        deps.songStation =
            [where](QString songId,
                    QString storefront) -> QCoro::Task<std::optional<apple::Station>> {
            const auto catalog =
                co_await where->getAsync<services::network::CatalogAppleHttpsService>(
                    kContinuityCatalogName);
            co_return co_await currentPlaySongStationAsync(*catalog, std::move(songId),
                                                           std::move(storefront));
        };
    }
    if (container.isRegistered<services::settings::SettingsService>()) {
        std::shared_ptr<services::settings::SettingsService> settings =
            container.get<services::settings::SettingsService>();
        deps.shuffle = [settings]() { return currentPlayStoredShuffleAsync(settings); };
    }
    currentPlayAddSongSide(container, deps);
    return deps;
}

} // namespace lirva::app::playback
