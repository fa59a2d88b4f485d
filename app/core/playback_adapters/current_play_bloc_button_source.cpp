/*
 * Adapts the current-play bloc to the play button's interface: bloc states become change signals,
 * and button requests become playback requests. The bloc is held by reference and must outlive
 * this source.
 */
#include "app/core/playback_adapters/current_play_bloc_button_source.h"

#include "app/playback/current_play_bloc.h"

namespace lirva::app::core::playback_adapters {

CurrentPlayBlocButtonSource::CurrentPlayBlocButtonSource(playback::CurrentPlayBloc &bloc,
                                                         QObject *parent)
    : PlayButtonSource(parent), bloc_(bloc) {
    bloc_.listen(this, [this](const playback::CurrentPlayState &) { Q_EMIT stateChanged(); });
}

std::optional<services::common::PlayerStateType> CurrentPlayBlocButtonSource::playerState() const {
    // No data gives nullopt, while data without a player state gives none, so callers can tell the
    // two apart.
    const auto &data = bloc_.state().data();
    if (!data) {
        return std::nullopt;
    }
    return data->playerStateType.value_or(services::common::PlayerStateType::none);
}

QCoro::Task<void>
CurrentPlayBlocButtonSource::requestPlaybackAsync(services::common::PlayerStateType target) {
    // The request goes out first; the task then finishes only once its completion does.
    const playback::PlaybackCompletion completion = bloc_.requestPlayback(target);
    co_await completion.waitAsync();
}

} // namespace lirva::app::core::playback_adapters
