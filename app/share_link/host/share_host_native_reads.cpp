// The host's guarded reads of the system player, the short position
// fallback, the pending local Next and the background ISRC look-ups.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "app/share_link/host/host_observation_run.h"
#include "app/share_link/host/share_host_role.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_role_context.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/base_exception.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/type_name.h"

#include <QtCore/QSet>

#include <tuple>

namespace lirva::app::share_link {

namespace {

QString errorText(const std::exception_ptr &error) {
    return utils::describeError(error).text;
}

// Two missing keys compare equal as optionals, so a caller that wants a match must also check that
// the key has a value.
std::optional<QString> isrcKeyOf(const std::optional<NowPlayingItem> &item) {
    return item ? playback::currentPlayIsrcKey(item->isrc) : std::nullopt;
}

// A read of the system player: nothing in remote-control mode, without a
// player, or when the read fails (logged under the call's name).
template <typename T, typename Read>
QCoro::Task<std::optional<T>> guardedNativeRead(ShareRoleContext *context, QString call,
                                                Read read) {
    if (context->isRemoteControlMode()) {
        co_return std::nullopt;
    }
    services::common::AudioService *audio = context->currentPlayBloc()->deps().audio;
    if (audio == nullptr) {
        co_return std::nullopt;
    }
    // The exception stops here, so callers get the same empty answer for remote-control mode, a
    // missing player and a failed read; only the log tells a failure apart.
    try {
        std::optional<T> value = co_await read(*audio);
        co_return value;
    } catch (...) {
        context->log().w(call + QStringLiteral(" failed: ") + errorText(std::current_exception()),
                         log_text::tag());
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<NowPlayingItem>> ShareHostRole::safeNowPlayingItem() {
    const auto read = [](services::common::AudioService &audio) { return audio.nowPlayingAsync(); };
    std::optional<NowPlayingItem> item = co_await guardedNativeRead<NowPlayingItem>(
        &context_, QStringLiteral("nowPlayingAsync"), read);
    co_return item;
}

// The player's own answer, or nothing on the terms of guardedNativeRead. nativePlayerStateNow
// comes here only when it has no pushed state to use.
QCoro::Task<std::optional<PlayerStateType>> ShareHostRole::safeNativePlayerState() {
    // Always fresh: a cached state may be a second old.
    const auto read = [](services::common::AudioService &audio) {
        return audio.currentPlayerStateAsync(true);
    };
    std::optional<PlayerStateType> native = co_await guardedNativeRead<PlayerStateType>(
        &context_, QStringLiteral("currentPlayerStateAsync"), read);
    co_return native;
}

QCoro::Task<std::optional<RepeatState>> ShareHostRole::safeNativeRepeatState() {
    const auto read = [](services::common::AudioService &audio) { return audio.getRepeatMode(); };
    std::optional<RepeatState> repeat =
        co_await guardedNativeRead<RepeatState>(&context_, QStringLiteral("getRepeatMode"), read);
    co_return repeat;
}

QCoro::Task<std::optional<double>>
ShareHostRole::safeCurrentPlaybackPosition(std::optional<NowPlayingItem> item) {
    // In remote-control mode the position comes from current play's state. The remembered native
    // position is neither used nor changed.
    if (context_.isRemoteControlMode()) {
        const std::optional<CurrentPlayViewModel> &data =
            context_.currentPlayBloc()->state().data();
        co_return data ? data->playbackPosition : std::nullopt;
    }
    services::common::AudioService *audio = context_.currentPlayBloc()->deps().audio;
    // This object may be gone when the read resumes, so the token is taken before the wait and
    // tested before each later use of a member.
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    if (audio != nullptr) {
        try {
            const double position = co_await audio->currentPlaybackPositionAsync();
            if (*alive) {
                rememberNativePosition(position, item);
            }
            // The position lives in the coroutine's own frame, so it can be returned even when the
            // role has gone and nothing was remembered.
            co_return position;
        } catch (...) {
            if (*alive) {
                context_.log().w(QStringLiteral("currentPlaybackPositionAsync failed: ") +
                                     errorText(std::current_exception()),
                                 log_text::tag());
            }
        }
    }
    // Reached without a player or after a failed read. The fallback below reads members, so a role
    // that ended during the wait must leave here.
    if (!*alive) {
        co_return std::nullopt;
    }
    // A read that failed shortly after a good read of the same item answers
    // that read: the player has hardly moved, and an absent position would
    // hold the whole observation back.
    if (lastNativePosition_ && lastNativePositionReadAtMs_ &&
        sameNativePlaybackItem(lastNativePositionItem_, item) &&
        context_.nowMs() - *lastNativePositionReadAtMs_ <= kPositionFallbackMs) {
        // A copy: the fallback stays for the next failed read.
        const std::optional<double> fallback = lastNativePosition_;
        // The position is returned as it was read, without adding the time passed since. Its read
        // time is not renewed either, so repeated failures cannot stretch the fallback beyond
        // kPositionFallbackMs.
        co_return fallback;
    }
    co_return std::nullopt;
}

// The four fields describe one reading and must change together. The local time measures the
// fallback's age, and the item ties the position to what was playing. Both pushed and asked
// positions come through here, so a push can also answer for a later failed read.
void ShareHostRole::rememberNativePosition(double position,
                                           const std::optional<NowPlayingItem> &item) {
    lastNativePosition_ = position;
    lastNativePositionReadAtMs_ = context_.nowMs();
    lastNativePositionServerTimeMs_ = context_.coordinator().clock().serverNowMs();
    lastNativePositionItem_ = item;
}

// Fills the run from the player's last pushed state without waiting. False means the run was left
// untouched and its values must be obtained by asking; true means item, position and state all
// come from the same push.
bool ShareHostRole::readPushedPlayback(HostObservationRun &run) {
    // A remote control reads nothing of this computer's player: the pulls
    // below answer it from current play without a question.
    if (context_.isRemoteControlMode()) {
        return false;
    }
    services::common::AudioService *audio = context_.currentPlayBloc()->deps().audio;
    const std::optional<services::common::PushedPlayerState> pushed =
        audio ? audio->pushedPlayerState() : std::nullopt;
    if (!pushed) {
        return false;
    }
    // One event: the item is the same before and after. It carries no
    // repeat mode; the observation takes current play's (or the one a
    // command set that current play does not show yet).
    run.before = pushed->item;
    run.after = pushed->item;
    run.position = pushed->position;
    run.nativeState = pushed->state;
    rememberNativePosition(pushed->position, pushed->item);
    return true;
}

// Prefers the pushed state, which needs no wait. In remote-control mode the push is skipped, and
// safeNativePlayerState then answers with nothing.
QCoro::Task<std::optional<PlayerStateType>> ShareHostRole::nativePlayerStateNow() {
    services::common::AudioService *audio = context_.currentPlayBloc()->deps().audio;
    if (audio && !context_.isRemoteControlMode()) {
        if (const std::optional<services::common::PushedPlayerState> pushed =
                audio->pushedPlayerState()) {
            const std::optional<PlayerStateType> state = pushed->state;
            co_return state;
        }
    }
    // A player that never pushed its state is asked.
    std::optional<PlayerStateType> read = co_await safeNativePlayerState();
    co_return read;
}

// All four go together. Clearing only the item would not be enough, because a missing item matches
// another missing item and the old position could still be returned.
void ShareHostRole::clearPlaybackPositionFallback() {
    lastNativePosition_.reset();
    lastNativePositionReadAtMs_.reset();
    lastNativePositionServerTimeMs_.reset();
    lastNativePositionItem_.reset();
}

// Compares by the strongest identifier that either side has: playbackEntryId, then id, then the
// ISRC key. A weaker one is never used to overrule a stronger one.
bool ShareHostRole::sameNativePlaybackItem(const std::optional<NowPlayingItem> &a,
                                           const std::optional<NowPlayingItem> &b) {
    // Two absent items count as the same, so a position read while no item was known can serve a
    // later failed read that also has none.
    if (!a && !b) {
        return true;
    }
    if (!a || !b) {
        return false;
    }
    if (a->playbackEntryId) {
        return b->playbackEntryId == a->playbackEntryId;
    }
    // One side has an entry id and the other has none, so they differ even if their ids agree. For
    // example, entry 7 with id X does not match id X alone.
    if (b->playbackEntryId) {
        return false;
    }
    if (a->id) {
        return b->id == a->id;
    }
    if (b->id) {
        return false;
    }
    const std::optional<QString> key = isrcKeyOf(a);
    // Without the has_value test, two items that both lack an ISRC key would pass as the same
    // song.
    return key.has_value() && key == isrcKeyOf(b);
}

// Records what was playing when the Next was made, together with the session context and queue
// generation it belongs to. A newer Next replaces the older one and starts a new deadline.
void ShareHostRole::notePendingHostNext(std::optional<NowPlayingItem> item) {
    pendingHostNext_ = PendingHostNext{
        context_.coordinator().context(), context_.nowMs() + kHostNextDeadlineMs, std::move(item),
        context_.currentPlayBloc()->nativeQueueProjectionGeneration()};
}

bool ShareHostRole::hostNextCanMove(const CurrentPlayViewModel &data) {
    // A station and endless playback go on past the list's end; repeat all
    // wraps to its start. Without a known place in a list, a move is assumed.
    if (data.isStationPlayback() || data.infinitePlayback || data.repeatState == RepeatState::all ||
        !data.currentPlayModel || !data.currentPlayModel->songs() ||
        !data.currentPlayModel->current()) {
        return true;
    }
    // With 3 songs, index 1 can move (1 < 2) and index 2 cannot (2 < 2). An empty list gives a
    // limit of -1, so index 0 cannot move either.
    const int count = int(data.currentPlayModel->songs()->size());
    return *data.currentPlayModel->current() < count - 1;
}

// Tells whether the player still seems to be on the item from before the Next. It also changes
// state: once the wait is over, the record is dropped and later calls return false until another
// Next is noted.
bool ShareHostRole::hostNextStillPending(const std::optional<NowPlayingItem> &item) {
    if (!pendingHostNext_) {
        return false;
    }
    // A changed session context or queue generation makes the noted item meaningless, and the
    // deadline stops a Next that never took effect from waiting forever. A call exactly at the
    // deadline still counts as in time.
    if (!context_.coordinator().isCurrentContext(pendingHostNext_->context) ||
        context_.currentPlayBloc()->nativeQueueProjectionGeneration() !=
            pendingHostNext_->projection ||
        context_.nowMs() > pendingHostNext_->deadlineMs) {
        pendingHostNext_.reset();
        return false;
    }
    // An unknown item does not show that the player moved, so the wait goes on, limited by the
    // deadline.
    if (!item) {
        return true;
    }
    const std::optional<NowPlayingItem> &pressed = pendingHostNext_->item;
    bool stillThere = false;
    // Nothing was known to be playing at the Next, so the first item seen ends the wait.
    if (!pressed) {
        stillThere = false;
    } else if (!pressed->playbackEntryId) {
        // Here either a matching id or a matching ISRC key is enough, unlike in
        // sameNativePlaybackItem. The same recording under a different id is therefore still taken
        // as the old item.
        const std::optional<QString> key = isrcKeyOf(pressed);
        stillThere =
            (pressed->id && pressed->id == item->id) || (key.has_value() && key == isrcKeyOf(item));
    } else {
        // An item without an entry id cannot prove a move. If the noted entry is 5, an item with
        // no entry id or with 5 keeps waiting, and one with 6 ends the wait.
        stillThere = !item->playbackEntryId || item->playbackEntryId == pressed->playbackEntryId;
    }
    if (stillThere) {
        return true;
    }
    pendingHostNext_.reset();
    return false;
}

// Gives the back-off map a strict order over all four parts. owner_before compares ownership
// rather than the objects themselves, and when neither side comes first the parts are equal and
// the next one decides.
bool ShareHostRole::IsrcLookupKey::operator<(const IsrcLookupKey &other) const {
    if (context.owner_before(other.context)) {
        return true;
    }
    if (other.context.owner_before(context)) {
        return false;
    }
    if (bloc.owner_before(other.bloc)) {
        return true;
    }
    if (other.bloc.owner_before(bloc)) {
        return false;
    }
    // The generation decides before the ISRC, so (3, "B") sorts before (4, "A").
    return std::tie(projection, isrc) < std::tie(other.projection, other.isrc);
}

// Picks the ISRC keys worth asking for and starts one background look-up for them. Only one runs
// at a time; calls made meanwhile return at once and are not queued, so the remaining songs depend
// on a later call.
void ShareHostRole::scheduleQueueHydration(const ShareSessionContextPtr &context,
                                           const playback::CurrentPlayModel &model,
                                           const SharedQueueSourceWindow &window) {
    if (queueHydrationRunning_ || window.unresolvedSongs.empty() ||
        !context_.services().songsByIsrc) {
        return;
    }
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = context_.currentPlayBloc();
    const int projection = bloc->nativeQueueProjectionGeneration();
    const qint64 now = context_.nowMs();
    // Entries that are due, including those due exactly now, are removed first. After this, mere
    // presence in the map means a key must still wait, and keys of past contexts or generations do
    // not pile up.
    for (auto it = isrcLookupNotBefore_.begin(); it != isrcLookupNotBefore_.end();) {
        it = it->second <= now ? isrcLookupNotBefore_.erase(it) : std::next(it);
    }
    std::vector<apple::SongPtr> candidates;
    // When the window has no current index, the playing song goes first so that the batch limit
    // cannot push it out. It may also be among the unresolved songs; the duplicate check below
    // handles that.
    if (!window.currentIndex) {
        if (apple::SongPtr current = model.currentSong()) {
            candidates.push_back(std::move(current));
        }
    }
    candidates.insert(candidates.end(), window.unresolvedSongs.begin(),
                      window.unresolvedSongs.end());
    QStringList batch;
    for (const apple::SongPtr &song : candidates) {
        if (batch.size() >= kIsrcLookupBatch) {
            break;
        }
        const std::optional<QString> key =
            song && song->attributes ? playback::currentPlayIsrcKey(song->attributes->isrc)
                                     : std::nullopt;
        // A song without an ISRC key cannot be looked up, and a key already in the batch would
        // only waste a place.
        if (!key || batch.contains(*key)) {
            continue;
        }
        // Waiting keys take no place in the batch: if the limit were 2 and A were waiting, songs
        // A, B, C would give B and C. The generation is part of the key, so a new projection does
        // not inherit the old one's wait.
        if (!isrcLookupNotBefore_.contains({context, bloc, projection, *key})) {
            batch << *key;
        }
    }
    if (batch.isEmpty()) {
        return;
    }
    for (const QString &key : batch) {
        isrcLookupNotBefore_[{context, bloc, projection, key}] = now + kIsrcLookupBackoffMs;
    }
    // The batch holds each key once, but several songs may share it, so the targets are collected
    // in a second pass. A batch of A and B with unresolved songs A, A, B gives three targets.
    const QSet<QString> wanted(batch.begin(), batch.end());
    std::vector<apple::SongPtr> targets;
    for (const apple::SongPtr &song : window.unresolvedSongs) {
        const std::optional<QString> key =
            song && song->attributes ? playback::currentPlayIsrcKey(song->attributes->isrc)
                                     : std::nullopt;
        if (key && wanted.contains(*key)) {
            targets.push_back(song);
        }
    }
    // Set before the start, because the coroutine can run, even to its end, before spawn returns.
    // Setting it afterwards could overwrite the reset and block every later look-up.
    queueHydrationRunning_ = true;
    utils::spawn(runQueueHydration(context, bloc, projection, batch, std::move(targets)));
}

// The parameters are taken by value because the coroutine outlives its caller, and references to
// the caller's batch or targets would dangle after the first wait.
QCoro::Task<void> ShareHostRole::runQueueHydration(ShareSessionContextPtr context,
                                                   std::shared_ptr<playback::CurrentPlayBloc> bloc,
                                                   int projection, QStringList batch,
                                                   std::vector<apple::SongPtr> targets) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    // The check below travels with the event, so it holds the bloc weakly and does not keep it
    // alive by itself.
    const std::weak_ptr<playback::CurrentPlayBloc> weakBloc = bloc;
    // The order matters: the alive token must be tested before context_, which belongs to this
    // role. The remaining tests reject an answer that arrives after the bloc, the session context
    // or the queue generation has changed.
    std::function<bool()> isCurrent = [this, alive, weakBloc, context, projection]() {
        const std::shared_ptr<playback::CurrentPlayBloc> target = weakBloc.lock();
        return *alive && !context_.closed() && target && !target->isClosing() &&
               target == context_.currentPlayBloc() &&
               context_.coordinator().isCurrentContext(context) &&
               target->nativeQueueProjectionGeneration() == projection;
    };
    auto lookup = context_.services().songsByIsrc;
    try {
        std::vector<apple::SongPtr> found = co_await lookup(batch);
        // An empty or outdated answer adds no event, but its keys still get their back-off below.
        if (!found.empty() && isCurrent()) {
            auto event = std::make_shared<playback::HydrateSharedQueueCurrentPlayEvent>();
            event->targets = std::move(targets);
            event->resolved = std::move(found);
            // The event carries the check along because the queue may change again between adding
            // the event and handling it.
            event->isCurrent = isCurrent;
            bloc->add(std::move(event));
        }
    } catch (...) {
        if (*alive) {
            context_.log().w(QStringLiteral("Shared queue metadata read failed: count=") +
                                 QString::number(batch.size()) + QStringLiteral(", errorType=") +
                                 utils::describeError(std::current_exception()).type,
                             log_text::tag());
        }
    }
    if (!*alive) {
        co_return;
    }
    // The wait is restarted from the end of the look-up, after success and failure alike. One
    // started at 1000 and finished at 4000 makes its keys due at 4000 plus the back-off, so a slow
    // look-up does not use up its own pause.
    const qint64 then = context_.nowMs() + kIsrcLookupBackoffMs;
    for (const QString &key : batch) {
        isrcLookupNotBefore_[{context, bloc, projection, key}] = then;
    }
    // A failed look-up gets here too, since its exception was caught above; otherwise one failure
    // would stop all further look-ups.
    queueHydrationRunning_ = false;
}

} // namespace lirva::app::share_link
