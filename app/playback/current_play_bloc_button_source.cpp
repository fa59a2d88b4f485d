/*
 * Adapts a bloc to a play button: state changes are announced through stateChanged and read back
 * with playerState(), while playback requests are passed on and awaited until they complete.
 */
#include "app/playback/current_play_bloc_button_source.h"

#include "app/playback/current_play_bloc.h"

namespace lirva::app::playback {

CurrentPlayBlocButtonSource::CurrentPlayBlocButtonSource(CurrentPlayBloc &bloc, QObject *parent)
    : PlayButtonSource(parent), bloc_(bloc) {
    bloc_.listen(this, [this](const CurrentPlayState &) { Q_EMIT stateChanged(); });
}

std::optional<services::common::PlayerStateType> CurrentPlayBlocButtonSource::playerState() const {
    const auto &data = bloc_.state().data();
    if (!data) {
        return std::nullopt;
    }
    // Data without a player state reads as none; nullopt is kept for a bloc that has no data yet.
    return data->playerStateType.value_or(services::common::PlayerStateType::none);
}

QCoro::Task<void>
CurrentPlayBlocButtonSource::requestPlaybackAsync(services::common::PlayerStateType target) {
    const PlaybackCompletion completion = bloc_.requestPlayback(target);
    co_await completion.waitAsync();
}

} // namespace lirva::app::playback
