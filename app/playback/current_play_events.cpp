/*
 * Runs each current-play event's handler between the bloc's begin and end bookkeeping, and builds
 * the log text of some events. Control enters at applyAsync, which opens the scope and then awaits
 * the event's own handleAsync with the emitter. The scope shares the bloc's alive flag, since a
 * suspended handler may finish after the bloc is gone.
 */
#include "app/playback/current_play_events.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_handlers.h"
#include "app/services/common/playback_operation.h"

namespace lirva::app::playback {

// Named rather than file-local: a coroutine frame holds it.
namespace events_detail {

// Ends the bloc's handler bookkeeping however the handler ends.
class CurrentPlayHandlerScope {
public:
    CurrentPlayHandlerScope(CurrentPlayBloc &bloc, const CurrentPlayEvent &event,
                            std::shared_ptr<const bool> alive)
        : bloc_(bloc), alive_(std::move(alive)) {
        bloc_.beginHandler(event);
    }
    ~CurrentPlayHandlerScope() {
        // The flag must be read before bloc_ is touched: after the bloc's end the reference
        // dangles, while the shared flag is still readable.
        if (*alive_) {
            bloc_.endHandler();
        }
    }
    // A copy would call endHandler a second time for one beginHandler.
    CurrentPlayHandlerScope(const CurrentPlayHandlerScope &) = delete;
    CurrentPlayHandlerScope &operator=(const CurrentPlayHandlerScope &) = delete;

private:
    CurrentPlayBloc &bloc_;
    std::shared_ptr<const bool> alive_;
};

} // namespace events_detail

QCoro::Task<void> CurrentPlayEvent::applyAsync(CurrentPlayBloc &bloc,
                                               bloc::Emitter<CurrentPlayState> emitter) {
    const events_detail::CurrentPlayHandlerScope scope(bloc, *this, bloc.aliveToken());
    try {
        // Only a cancelled operation is swallowed here. Any other exception reaches whoever awaits
        // applyAsync, after the scope has called endHandler.
        co_await handleAsync(bloc, emitter);
    } catch (const services::common::PlaybackOperationCancelled &) {
        // Work nobody wants any more ends quietly; its states were dropped.
    }
}

QCoro::Task<void>
PendingCurrentPlayEvent::handleAsync(CurrentPlayBloc & /*bloc*/,
                                     bloc::Emitter<CurrentPlayState> /*emitter*/) {
    // Makes the function a coroutine, so applyAsync gets a task to await.
    co_return;
}

QString PlaySongsCurrentPlayEvent::toString() const {
    const QString songName = song && song->attributes && song->attributes->name
                                 ? *song->attributes->name
                                 : QStringLiteral("null");
    const QString catalogId =
        song ? song->catalogueKey().value_or(QStringLiteral("null")) : QStringLiteral("null");
    // Without a song, queue or name this reads "songs.length: 0, namePlaylist: null - set null -
    // null", so a missing queue logs like an empty one.
    return QStringLiteral("PlaySongsCurrentPlayEvent {songs.length: ") +
           QString::number(currentPlayModel.songs() ? currentPlayModel.songs()->size() : 0) +
           QStringLiteral(", namePlaylist: ") +
           currentPlayModel.name().value_or(QStringLiteral("null")) + QStringLiteral(" - set ") +
           songName + QStringLiteral(" - ") + catalogId + QStringLiteral(" } ");
}

QString SyncNativeCurrentPlayEvent::toString() const {
    return QStringLiteral("SyncNativeCurrentPlayEvent ") + item.toString();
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

} // namespace lirva::app::playback
