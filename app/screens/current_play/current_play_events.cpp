/*
 * Runs the current-play events that the bloc hands over and builds their log texts. Control enters
 * at applyAsync, which opens the bloc's handler bookkeeping, awaits the event's own handleAsync
 * and swallows a playback cancellation. The handlers here report back through the emitter, and
 * those with a completion wrap it in a guard first, so a waiting caller is released on early
 * returns and exceptions too. Both helper classes act in their destructors, which run when the
 * coroutine's scope unwinds.
 */
#include "app/screens/current_play/current_play_events.h"

#include "app/screens/current_play/current_play_bloc.h"
#include "app/services/common/playback_operation.h"

namespace lirva::app::screens::current_play {

namespace {

// Completes a caller's completion however its handler ends.
class CurrentPlayCompletionGuard {
public:
    // An empty completion is allowed and means that nobody waits; the destructor then does
    // nothing. RequestPlaybackCurrentPlayEvent passes a plain completion, which converts to the
    // optional.
    explicit CurrentPlayCompletionGuard(std::optional<PlaybackCompletion> completion)
        : completion_(std::move(completion)) {}
    // The result is true however the handler ended, so a waiter learns that the work is over, not
    // that it succeeded.
    ~CurrentPlayCompletionGuard() {
        if (completion_) {
            completion_->complete(true);
        }
    }
    CurrentPlayCompletionGuard(const CurrentPlayCompletionGuard &) = delete;
    CurrentPlayCompletionGuard &operator=(const CurrentPlayCompletionGuard &) = delete;

private:
    std::optional<PlaybackCompletion> completion_;
};

// Ends the bloc's handler bookkeeping however the handler ends.
class CurrentPlayHandlerScope {
public:
    CurrentPlayHandlerScope(CurrentPlayBloc &bloc, const CurrentPlayEvent &event,
                            std::shared_ptr<const bool> alive)
        : bloc_(bloc), alive_(std::move(alive)) {
        bloc_.beginHandler(event);
    }
    // The bloc may be gone when a suspended handler is finally destroyed. The shared flag outlives
    // it and is read first, because bloc_ would then be a dangling reference.
    ~CurrentPlayHandlerScope() {
        if (*alive_) {
            bloc_.endHandler();
        }
    }
    CurrentPlayHandlerScope(const CurrentPlayHandlerScope &) = delete;
    CurrentPlayHandlerScope &operator=(const CurrentPlayHandlerScope &) = delete;

private:
    CurrentPlayBloc &bloc_;
    std::shared_ptr<const bool> alive_;
};

} // namespace

QCoro::Task<void> CurrentPlayEvent::applyAsync(CurrentPlayBloc &bloc,
                                               bloc::Emitter<CurrentPlayState> emitter) {
    const CurrentPlayHandlerScope scope(bloc, *this, bloc.aliveToken());
    try {
        // Only a cancellation is caught. Another exception leaves through the scope above, so
        // endHandler still runs before the caller sees it.
        co_await handleAsync(bloc, emitter);
    } catch (const services::common::PlaybackOperationCancelled &) {
        // Work nobody wants any more ends quietly; its states were dropped.
    }
}

QCoro::Task<void>
PendingCurrentPlayEvent::handleAsync(CurrentPlayBloc & /*bloc*/,
                                     bloc::Emitter<CurrentPlayState> /*emitter*/) {
    co_return;
}

QCoro::Task<void> PlaySongsCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                         bloc::Emitter<CurrentPlayState> emitter) {
    const CurrentPlayCompletionGuard guard(completer);
    // A cancellation thrown here ends the event before it emits anything: the guard completes the
    // caller and applyAsync swallows the exception.
    if (operation) {
        operation->checkActive();
    }
    // The queue becomes the state; starting it on the system player (recents,
    // repeat and shuffle, the native queue) is the play handler's next stage.
    const auto current = emitter.state();
    if (!current) {
        co_return;
    }
    // Unset optionals are left out of the changes, so an event without a position or player state
    // keeps the values of the current state.
    CurrentPlayViewModel::Changes changes;
    changes.currentPlayModel = model;
    if (initialPlayerState) {
        changes.playerStateType = *initialPlayerState;
    }
    if (position) {
        changes.playbackPosition = *position;
    }
    const CurrentPlayViewModel base = current->data().value_or(CurrentPlayViewModel{});
    emitter(current->copyWithoutError(base.copyWith(changes, bloc.scheduler()), false));
    co_return;
}

QString PlaySongsCurrentPlayEvent::toString() const {
    return typeName() + QStringLiteral("(song: ") +
           (song && song->id ? *song->id : QStringLiteral("null")) + QStringLiteral(", current: ") +
           (model.current() ? QString::number(*model.current()) : QStringLiteral("null")) +
           QStringLiteral(", songs: ") +
           QString::number(model.songs() ? model.songs()->size() : 0) + QLatin1Char(')');
}

QCoro::Task<void>
RequestPlaybackCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                             bloc::Emitter<CurrentPlayState> /*emitter*/) {
    const CurrentPlayCompletionGuard guard(completer);
    // Only the newest request acts; an older one only completes.
    if (sequence != bloc.playbackRequestSequence()) {
        co_return;
    }
    co_return;
}

QString RequestPlaybackCurrentPlayEvent::toString() const {
    return typeName() + QStringLiteral("(playerState: ") + services::common::toString(playerState) +
           QStringLiteral(", sequence: ") + QString::number(sequence) + QLatin1Char(')');
}

QCoro::Task<void>
ReconcileInterruptedPlaybackCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                          bloc::Emitter<CurrentPlayState> emitter) {
    // The base handler knows nothing of this event's completer, so the guard has to be held here,
    // across the await.
    const CurrentPlayCompletionGuard guard(completer);
    co_await PendingCurrentPlayEvent::handleAsync(bloc, emitter);
}

QString SyncNativeCurrentPlayEvent::toString() const {
    return typeName() + QStringLiteral("(") + item.toString() + QLatin1Char(')');
}

QString PlayStationCurrentPlayEvent::toString() const {
    return typeName() + QStringLiteral("(stationId: ") + stationId +
           QStringLiteral(", storefront: ") + storefront + QStringLiteral(", play: ") +
           (play ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

QString SyncQueueCurrentPlayEvent::toString() const {
    return typeName() + QStringLiteral("(loaded: ") + QString::number(loaded.size()) +
           QLatin1Char(')');
}

} // namespace lirva::app::screens::current_play
