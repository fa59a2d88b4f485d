#pragma once

#include "app/components/cards/station_card.h"

#include <functional>
#include <memory>

namespace lirva::app::playback {
class CurrentPlayBloc;
class CurrentPlayManager;
} // namespace lirva::app::playback

namespace lirva::app::core::playback_adapters {

// The station cards' way into playback: the station policy of the shared
// session, and the play-station event on the selected device's bloc.
class CurrentPlayStationPlayback final : public components::cards::StationPlayback {
public:
    struct Deps {
        // The bloc of the selected playback device.
        std::function<std::shared_ptr<playback::CurrentPlayBloc>()> bloc{};
        const playback::CurrentPlayManager *manager = nullptr;
        std::function<QString()> selectedStorefront{};
        std::function<QString()> musicWebHost{};
        std::function<void()> openNowPlaying{};
    };

    explicit CurrentPlayStationPlayback(Deps deps) : deps_(std::move(deps)) {}

    [[nodiscard]] components::cards::StationRestriction stationRestriction() override;
    [[nodiscard]] QString selectedStorefront() override;
    [[nodiscard]] QString musicWebHost() override;
    void playStation(const components::cards::StationPlayRequest &request) override;
    void openNowPlaying() override;

private:
    Deps deps_;
};

} // namespace lirva::app::core::playback_adapters
