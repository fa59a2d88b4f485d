#pragma once

#include "app/components/play_buttons/play_button_source.h"

namespace lirva::app::playback {
class CurrentPlayBloc;
} // namespace lirva::app::playback

namespace lirva::app::core::playback_adapters {

// A play button's view of one current-play bloc. The bloc must outlive it.
class CurrentPlayBlocButtonSource final : public components::play_buttons::PlayButtonSource {
    Q_OBJECT

public:
    explicit CurrentPlayBlocButtonSource(playback::CurrentPlayBloc &bloc,
                                         QObject *parent = nullptr);

    [[nodiscard]] std::optional<services::common::PlayerStateType> playerState() const override;
    [[nodiscard]] QCoro::Task<void>
    requestPlaybackAsync(services::common::PlayerStateType target) override;

private:
    playback::CurrentPlayBloc &bloc_;
};

} // namespace lirva::app::core::playback_adapters
