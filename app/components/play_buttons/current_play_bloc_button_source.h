#pragma once

#include "app/components/play_buttons/play_button_source.h"

namespace lirva::app::screens::current_play {
class CurrentPlayBloc;
}

namespace lirva::app::components::play_buttons {

// A play button's view of one current-play bloc. The bloc must outlive it.
class CurrentPlayBlocButtonSource final : public PlayButtonSource {
    Q_OBJECT

public:
    explicit CurrentPlayBlocButtonSource(screens::current_play::CurrentPlayBloc &bloc,
                                         QObject *parent = nullptr);

    [[nodiscard]] std::optional<services::common::PlayerStateType> playerState() const override;
    [[nodiscard]] QCoro::Task<void>
    requestPlaybackAsync(services::common::PlayerStateType target) override;

private:
    screens::current_play::CurrentPlayBloc &bloc_;
};

} // namespace lirva::app::components::play_buttons
