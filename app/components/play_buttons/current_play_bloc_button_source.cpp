/*
 * Lets a play button follow and steer a current-play bloc. Each bloc change becomes a
 * `stateChanged` signal without data, after which a listener reads `playerState`; requests go the
 * other way, to the bloc.
 */
#include "app/components/play_buttons/current_play_bloc_button_source.h"

#include "app/screens/current_play/current_play_bloc.h"

namespace lirva::app::components::play_buttons {

CurrentPlayBlocButtonSource::CurrentPlayBlocButtonSource(
    screens::current_play::CurrentPlayBloc &bloc, QObject *parent)
    : PlayButtonSource(parent), bloc_(bloc) {
    bloc_.listen(
        this, [this](const screens::current_play::CurrentPlayState &) { Q_EMIT stateChanged(); });
}

std::optional<services::common::PlayerStateType> CurrentPlayBlocButtonSource::playerState() const {
    const auto &data = bloc_.state().data();
    // No data yet gives an empty result, while data without a player state gives `none`, so
    // callers can tell the two apart.
    if (!data) {
        return std::nullopt;
    }
    return data->playerStateType.value_or(services::common::PlayerStateType::none);
}

QCoro::Task<void>
CurrentPlayBlocButtonSource::requestPlaybackAsync(services::common::PlayerStateType target) {
    const screens::current_play::PlaybackCompletion completion = bloc_.requestPlayback(target);
    // The task ends only when this wait does, so awaiting it covers the whole request.
    co_await completion.waitAsync();
}

} // namespace lirva::app::components::play_buttons
