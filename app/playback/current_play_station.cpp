// Starting a catalogue station on the host. The songs it plays are recorded
// one by one by the native sync (the station history is the queue).
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_native_sync.h"
#include "app/services/common/audio_service.h"
#include "utils/base_exception.h"
#include "utils/logger.h"

#include <stdexcept>

namespace lirva::app::playback {

namespace {

const QString kStationTag = QStringLiteral("PlayStationCurrentPlayEvent");

} // namespace

// Shows an empty, paused station queue first, then asks the host to play, and finally publishes
// either the started station or the earlier queue with an error. Another queue may take over
// during each wait, so the projection number taken at the start is compared again after every
// co_await.
QCoro::Task<void>
PlayStationCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                         bloc::Emitter<CurrentPlayState> emitter) {
    // A restore that started before another queue does nothing.
    if (restoreGeneration && *restoreGeneration != bloc.nativeQueueProjectionGeneration()) {
        co_return;
    }
    const auto restriction =
        CurrentPlayStationPolicy(bloc.deps().manager).stationPlaybackRestriction();
    // Nothing has been emitted or begun yet, so a rejected station leaves the present queue
    // untouched.
    if (restriction || stationId.isEmpty()) {
        bloc.logger().w(
            toString() + QStringLiteral(" Station playback rejected: restriction=") +
                (restriction ? playback::toString(*restriction) : QStringLiteral("null")) +
                QStringLiteral(", supported=true, emptyId=") +
                (stationId.isEmpty() ? QStringLiteral("true") : QStringLiteral("false")),
            kStationTag);
        co_return;
    }
    auto state = emitter.state();
    if (!state) {
        co_return;
    }
    bloc.continuity().beginStationOnlyNewSession(stationId);
    // Marks this start as the newest one. It comes after the rejections above, so a refused
    // request does not invalidate work belonging to the queue that stays.
    const int projection = bloc.beginNativeQueueProjection();
    // Taken before the station state is emitted, because the failure path puts this queue back.
    const std::optional<CurrentPlayViewModel> previous = state->data();

    CurrentPlayViewModel::Changes changes;
    // Shown as paused until the host has accepted the station.
    changes.playerStateType = PlayerStateType::pause;
    changes.repeatState = RepeatState::none;
    changes.shuffleState = ShuffleState::none;
    // The list starts empty because songs are added as they play, and duplicates are kept so that
    // a song the station repeats can appear again.
    changes.currentPlayModel =
        CurrentPlayModel(title, CurrentPlayModel::Args{.songs = std::vector<apple::SongPtr>{},
                                                       .preserveDuplicateTracks = true});
    changes.stationId = stationId;
    changes.stationTitle = title;
    changes.loadedSongsCount = 0;
    changes.isReplenishing = false;
    changes.clearStationSongSearch = true;
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    changes.clearResolvingNativeSong = true;
    // An earlier model carries its own infinite playback value through the copy. Only a first
    // model needs the stored setting, with false when the setting or its reader is absent.
    if (!previous) {
        const auto &setting = bloc.deps().boolSetting;
        changes.infinitePlayback =
            (setting ? setting(QStringLiteral("infinitePlayback")) : std::nullopt).value_or(false);
    }
    emitter(state->copyWithoutError(
        previous.value_or(CurrentPlayViewModel{}).copyWith(changes, bloc.scheduler()), true));

    services::common::AudioService *audio = bloc.deps().audio;
    // Taken before the first suspension, so that later checks can test it before touching the
    // bloc.
    const auto alive = bloc.aliveToken();
    std::exception_ptr error;
    try {
        // Stays false when there is no audio service, so that case ends in the same failure path
        // as a refusal by the host.
        bool accepted = false;
        if (audio != nullptr) {
            // The values are copied into locals so the action owns what it needs and does not read
            // the event's fields.
            const QString id = stationId;
            const QString front = storefront;
            const auto link = url;
            const bool start = play;
            // A named action: temporaries inside a co_await are destroyed
            // twice by our compiler.
            std::function<QCoro::Task<bool>()> action = [audio, id, front, link, start]() {
                return audio->playStationAsync(id, start, front, link);
            };
            accepted = co_await bloc.runNativeTransportCommand<bool>(std::move(action));
        }
        if (!accepted) {
            throw std::runtime_error(
                ("Station playback did not start: id=" + stationId + ", storefront=" + storefront)
                    .toStdString());
        }
    } catch (...) {
        // Kept instead of handled here, so success and failure both pass the check below.
        error = std::current_exception();
    }
    // The alive token is tested first, since the other two conditions call into the bloc. A start
    // that has been overtaken ends silently: it saves nothing and does not show its error over the
    // newer queue.
    if (!*alive || bloc.isClosing() || bloc.nativeQueueProjectionGeneration() != projection) {
        co_return;
    }
    if (!error) {
        SavedStationPlayback saved{stationId, storefront, title, url};
        co_await bloc.saveStation(std::move(saved));
        // Saving suspended again, so the same three conditions may have changed.
        if (!*alive || bloc.isClosing() || bloc.nativeQueueProjectionGeneration() != projection) {
            co_return;
        }
        // Read afresh, because the state may have moved on during the waits and copying the old
        // one would undo that.
        state = emitter.state();
        if (!state) {
            co_return;
        }
        CurrentPlayViewModel::Changes started;
        // Acceptance by the host does not imply sound: with play set to false the station is
        // loaded and shown as paused.
        started.playerStateType = play ? PlayerStateType::play : PlayerStateType::pause;
        started.stationId = stationId;
        started.stationTitle = title;
        emitter(state->copyWithoutError(
            state->data().value_or(CurrentPlayViewModel{}).copyWith(started, bloc.scheduler()),
            play));
        co_return;
    }
    bloc.logger().e(QStringLiteral("Station playback failed: id=") + stationId +
                        QStringLiteral(", storefront=") + storefront,
                    utils::LogError(error), kStationTag, bloc::stackTraceOf(error));
    state = emitter.state();
    if (!state) {
        co_return;
    }
    // The listener sees a general message, while the original error travels inside it as the
    // cause.
    auto shown = std::make_exception_ptr(utils::BaseException(
        utils::L10NMessage(QStringLiteral("Something went wrong. Please try again."),
                           QStringLiteral("errorControl")),
        error, bloc::stackTraceOf(error)));
    // The queue from before the station shows again.
    emitter(state->copy(
        {.data = previous, .error = shown, .isLoading = false, .clearData = !previous}));
}

} // namespace lirva::app::playback
