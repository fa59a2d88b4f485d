/*
 * Drives the host's music player over a method channel and keeps the local picture of it: the play
 * flag, the queue window, the station flag and a short-lived state cache. playAsync() starts a
 * queue and fills the window, addPlayBatchAsync() extends both, and a settle period after a play
 * ends by syncing the song the host reports. Most commands change local state only after the host
 * has answered. The service may be destroyed during a co_await, so coroutines that touch members
 * afterwards take a QPointer first and check it.
 */
#include "app/services/common/audio_service.h"

#include "toolkit/value.h"

#include <utility>

#include "app/apple/common/isrc_key.h"
#include "app/services/common/output_volume.h"
#include "app/services/common/playback_link.h"
#include "app/services/common/playback_operation.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/bounded_method_channel.h"
#include "toolkit/channels/music_methods.h"
#include "toolkit/channels/player_events.h"
#include "utils/dynamic_casts.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace lirva::app::services::common {

namespace {

using toolkit::Value;

const QString kAudioTag = QStringLiteral("AudioService");

namespace music = toolkit::channels::music;

QStringList audioTextList(const std::vector<QString> &ids) {
    return QStringList(ids.begin(), ids.end());
}

// An empty key counts as none, so it cannot become an entry that unrelated songs share.
std::optional<QString> audioCatalogueKey(const apple::Song &song) {
    const auto key = song.catalogueKey();
    return key && !key->isEmpty() ? key : std::nullopt;
}

// The songs in the order of `ids`, when they can be matched: by catalogue id
// or id; else the songs as given when there are as many as ids.
std::optional<std::vector<apple::SongPtr>>
audioSongsInQueueOrder(const std::vector<QString> &ids, const std::vector<apple::SongPtr> &songs) {
    // A song is entered under both of its keys, so an id of either kind finds it. When two songs
    // share a key, the later one wins.
    QHash<QString, apple::SongPtr> byKey;
    for (const auto &song : songs) {
        if (!song) {
            continue;
        }
        if (const auto key = audioCatalogueKey(*song)) {
            byKey.insert(*key, song);
        }
        if (song->id && !song->id->isEmpty()) {
            byKey.insert(*song->id, song);
        }
    }
    std::vector<apple::SongPtr> ordered;
    ordered.reserve(ids.size());
    for (const QString &id : ids) {
        const auto found = byKey.find(id);
        if (found == byKey.end()) {
            // One unmatched id discards the order built so far. For ids a,b and songs x,y where
            // only a is known, the result is x,y as given, matched by position; with three songs
            // for two ids there is no pairing, and the result is absent.
            if (songs.size() == ids.size()) {
                return songs;
            }
            return std::nullopt;
        }
        ordered.push_back(*found);
    }
    return ordered;
}

// Drops the ids (and songs) whose ISRC key repeats an earlier one.
void audioDropIsrcDuplicates(std::vector<QString> &ids, std::vector<apple::SongPtr> &songs) {
    // Without songs there are no ISRCs to compare, so the ids stay as they are.
    if (songs.empty()) {
        return;
    }
    const auto aligned = audioSongsInQueueOrder(ids, songs);
    // The loop below reads the songs by the index of the ids, so a list that is absent or shorter
    // must stop here. Both lists are then left unchanged.
    if (!aligned || aligned->size() < ids.size()) {
        return;
    }
    QSet<QString> seen;
    std::vector<QString> keptIds;
    std::vector<apple::SongPtr> keptSongs;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto &song = (*aligned)[i];
        // A song that is null or has no ISRC gives no key and is kept. Ids 1,2,3 with the keys X,
        // none, X become 1,2.
        const auto key =
            song ? apple::isrcKey(song->attributes ? song->attributes->isrc : std::nullopt)
                 : std::nullopt;
        if (key) {
            if (seen.contains(*key)) {
                continue;
            }
            seen.insert(*key);
        }
        keptIds.push_back(ids[i]);
        keptSongs.push_back(song);
    }
    // Both lists are replaced together, so that ids and songs still match by position.
    ids = std::move(keptIds);
    songs = std::move(keptSongs);
}

// Position and duration answers: integers by their text, other values by the
// checked cast; null is 0.
double audioSeconds(const Value &answer) {
    if (answer.is_null()) {
        return 0.0;
    }
    if (answer.is_number_integer()) {
        return QString::number(answer.get<qint64>()).toDouble();
    }
    // A value that cannot be converted counts as 0, the same as null.
    return utils::DynamicCasts::asDouble(answer).value_or(0.0);
}

// Channel and arguments are taken by value, so they live in the coroutine's frame until the host
// answers. The link is a plain pointer and must outlive the command.
QCoro::Task<Value> audioAddPlayAsync(toolkit::channels::BoundedMethodChannel channel,
                                     music::AddPlayArgs arguments, PlaybackLink *link) {
    arguments.shouldPlay = link->playerState() == PlayerStateType::play;
    co_return co_await channel.invoke(valueName(CallType::addPlay), arguments.toMap());
}

} // namespace

AudioService::AudioService(toolkit::BinaryMessenger &messenger, utils::Scheduler &scheduler,
                           utils::Logger &logger, AudioServiceHooks hooks,
                           AudioServiceOptions options, QObject *parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , logger_(logger)
    , hooks_(std::move(hooks))
    , options_(options)
    , music_(std::make_unique<toolkit::channels::BoundedMethodChannel>(
          messenger, toolkit::channel_suffix::kMusic, scheduler))
    , messenger_(messenger)
    , cacheClear_(scheduler)
    , tick_(scheduler) {
    tick_.startPeriodic(kTickMs, this, [this]() { onTick(); });
}

AudioService::~AudioService() {
    // A watchdog callback reads members through its captured pointer, so the scheduled ones are
    // cancelled before the members go.
    for (const auto id : watchdogs_) {
        scheduler_.cancel(id);
    }
}

void AudioService::info(const QString &message) {
    logger_.i(message, kAudioTag);
}

void AudioService::logEvent(const QString &name) {
    if (hooks_.analytics) {
        hooks_.analytics(name);
    }
}

QCoro::Task<Value> AudioService::musicInvoke(CallType method, Value arguments) {
    // The host gets an object in every case; null or any other kind of value is replaced by an
    // empty one.
    if (!arguments.is_object()) {
        arguments = Value::object();
    }
    co_return co_await music_->invoke(valueName(method), std::move(arguments));
}

// Replaces the host's queue and returns the size of the queue window, which is filled only after
// the host has answered. With setToPlayer false or in the test environment the host is not asked,
// but the flags and the recent song are still updated. An empty id list clears the old queue state
// and starts the settle period without sending a play. A host failure reaches the caller as an
// exception.
QCoro::Task<int> AudioService::playAsync(std::vector<QString> ids,
                                         std::vector<apple::SongPtr> songs,
                                         std::shared_ptr<PlaybackOperation> operation, bool play,
                                         bool setToPlayer) {
    if (operation) {
        operation->checkActive();
    }
    info(QStringLiteral("playAsync = ") + QString::number(ids.size()) + QStringLiteral(" - ") +
         (ids.empty() ? QStringLiteral("null") : ids.front()));
    // State of the previous queue is cleared before the first co_await, so an append planned while
    // the play is under way is not measured against the old queue.
    isNativeStation = false;
    reloadIdsPending = false;
    queueWindow_.reset({});
    // In a shared session the list goes out as given, repeats included.
    if (!link_ || !link_->hasSharedSession()) {
        audioDropIsrcDuplicates(ids, songs);
    }
    QPointer<AudioService> self(this);
    // Scheduled before the host is asked, so the settle period takes place even if the play throws
    // further down.
    scheduler_.schedule(0, this, [this]() { settleAfterPlay(); });
    if (!ids.empty()) {
        recent(ids.front());
        if (setToPlayer && !options_.testEnvironment) {
            // Only the first kPlayIdLimit ids are sent and recorded in the window. The returned
            // size shows the caller how far the queue got, and the rest can follow through
            // addPlayBatchAsync().
            std::vector<QString> sent(
                ids.begin(), ids.begin() + std::min<std::size_t>(ids.size(), kPlayIdLimit));
            // The watchdog and the recent song outlive a play that fails or
            // is cancelled here: the host never answered, so the offer stays
            // due, and the song was the one asked for.
            armWatchdog(kPlayWatchdogMs);
            info(QStringLiteral("ids = ") + QString::number(sent.size()));
            // Checked again right before the send, because the recent-song hook has run since the
            // first check.
            if (operation) {
                operation->checkActive();
            }
            music::PlayArgs arguments;
            // The id travels with the play, so that cancelPlaybackOperation() can name it to the
            // host later.
            if (operation) {
                arguments.operationId = operation->id();
            }
            arguments.ids = audioTextList(sent);
            arguments.play = play;
            co_await musicInvoke(CallType::play, arguments.toMap());
            if (!self) {
                co_return 0;
            }
            // The window takes the ids only now; a play that threw leaves it empty. The flag in
            // the next line keeps pending watchdogs from making their offer.
            queueWindow_.reset(sent);
            nativeAppResponded_ = true;
        }
        isPlaying_ = true;
        logEvent(QStringLiteral("audio_play"));
    }
    co_return queueWindow_.size();
}

// Opens the settle period by raising updatePlay_; endSettleAsync() closes it kSettleMs later.
void AudioService::settleAfterPlay() {
    updatePlay_ = true;
    // The settle ends on a timer of the service's own, dropped with it: a
    // coroutine asleep here stayed suspended for ever when the service went
    // on a clock that did not run again (a test's, the end of the program).
    scheduler_.schedule(kSettleMs, this, [this]() { utils::spawn(endSettleAsync()); });
}

// Ends the settle period and brings the app in line with the host. An event held back during the
// period is used directly; without one, the host is asked what is playing.
QCoro::Task<void> AudioService::endSettleAsync() {
    QPointer<AudioService> self(this);
    if (isDisposed_) {
        co_return;
    }
    updatePlay_ = false;
    if (heldEvent_) {
        // The host settled in the state it reported last: the playing flag
        // (which the tick and the statistic follow) takes it, and the sync
        // notes its song as a player event's does. The bloc's own state
        // came from the command that started the queue.
        const std::unique_ptr<toolkit::channels::player::PlayerEvent> held = std::move(heldEvent_);
        // The event was moved into a local first. It therefore stays alive across the co_await,
        // and a newer event can be held meanwhile without replacing this one.
        isPlaying_ = held->state == QLatin1String("MPMusicPlaybackStatePlaying");
        co_await syncNativePlayerSongAsync(*held, heldAt_);
        co_return;
    }
    // Remembers which player event was the latest before asking. If the number is 7 here and 8
    // when the answer arrives, the answer describes an older moment and is dropped.
    const long long generation = lastGeneration_;
    const auto item = co_await nowPlayingAsync();
    if (!self) {
        co_return;
    }
    if (lastGeneration_ != generation) {
        // A newer player event came while asking and syncs on its own.
        info(QStringLiteral("endSettleAsync: drop the answer of an older generation"));
        co_return;
    }
    // The sync needs both an answer and a registered bloc; otherwise the answer is discarded.
    if (item && link_ && link_->isBlocRegistered()) {
        link_->addSyncNative(*item, std::nullopt);
    }
}

// Makes the subscription offer if the host is still silent after the given time. The answer to a
// play or to a repeat query raises nativeAppResponded_, and the callback then does nothing.
void AudioService::armWatchdog(qint64 ms) {
    info(QStringLiteral("openNativeApp"));
    const auto id = scheduler_.schedule(ms, this, [this, ms]() {
        if (nativeAppResponded_) {
            return;
        }
        info(QStringLiteral("openNativeApp seconds = ") + QString::number(ms / 1000));
        if (hooks_.offerSubscription) {
            hooks_.offerSubscription();
        }
    });
    // Kept so that the destructor can cancel the callback.
    watchdogs_.push_back(id);
}

// Appends ids to the running queue. The window first plans which of them to send, the host then
// answers which it took, and only those are confirmed in the window. The result separates ids the
// host processed from ids it accepted, so the caller can tell a refused id from one not yet
// handled.
QCoro::Task<NativeQueueAppendResult> AudioService::addPlayBatchAsync(std::vector<QString> ids) {
    info(QStringLiteral("addPlayBatchAsync count=") + QString::number(ids.size()));
    const std::vector<QString> planned = queueWindow_.planAppend(ids);
    if (planned.empty()) {
        co_return NativeQueueAppendResult{};
    }
    if (options_.testEnvironment || !link_) {
        // Without a host to ask, the planned ids count as both processed and accepted.
        queueWindow_.confirmAppend(planned);
        NativeQueueAppendResult result{planned, planned};
        co_return result;
    }
    QPointer<AudioService> self(this);
    PlaybackLink *link = link_;
    // The ids are all the host reads: it looks the songs up itself.
    music::AddPlayArgs arguments;
    // Arguments, channel and link are copied into the action below, so the queued command does not
    // reach into this object when its turn comes.
    arguments.ids = audioTextList(planned);
    // The play flag is read when the command runs, not when it was queued.
    PlaybackLink::TransportAction action = [channel = *music_, arguments, link]() {
        // The captures are passed on as parameters and copied into the coroutine's frame, so the
        // running task does not depend on the lambda staying alive.
        return audioAddPlayAsync(channel, arguments, link);
    };
    const Value answer = co_await link->runNativeTransportCommandAsync(action);
    // Decoded before the check for the object, as it needs no members; the caller gets the true
    // result even when the service has gone.
    NativeQueueAppendResult result{decodeNativeProcessedQueueIds(answer, planned),
                                   decodeNativeAcceptedQueueIds(answer, planned)};
    if (!self) {
        co_return result;
    }
    // Refused ids stay out of the window. If 5 are planned and 3 accepted, the window gains 3 and
    // the log says accepted=3/5.
    queueWindow_.confirmAppend(result.acceptedIds);
    if (result.acceptedIds.size() < planned.size()) {
        logger_.w(QStringLiteral("addPlayBatchAsync accepted=") +
                      QString::number(result.acceptedIds.size()) + QStringLiteral("/") +
                      QString::number(planned.size()),
                  kAudioTag);
    }
    co_return result;
}

// Sends a single id through the batch path, so it is planned and confirmed by the same window. The
// short sleep follows only when the host took the id.
QCoro::Task<void> AudioService::addPlayAsync(QString id) {
    info(QStringLiteral("addPlayAsync"));
    info(QStringLiteral("addPlayAsync = ") + id);
    if (id.isEmpty()) {
        co_return;
    }
    QPointer<AudioService> self(this);
    std::vector<QString> ids{id};
    const auto result = co_await addPlayBatchAsync(std::move(ids));
    if (self && !result.acceptedIds.empty()) {
        co_await scheduler_.sleepAsync(2);
    }
}

QCoro::Task<void> AudioService::cancelPlaybackOperation(QString operationId) {
    if (options_.testEnvironment) {
        co_return;
    }
    const music::CancelPlaybackOperationArgs arguments{operationId};
    co_await musicInvoke(CallType::cancelPlaybackOperation, arguments.toMap());
}

QCoro::Task<void> AudioService::pauseAsync() {
    if (options_.testEnvironment) {
        co_return;
    }
    QPointer<AudioService> self(this);
    co_await musicInvoke(CallType::pause, Value::object());
    // Reached only after the host has answered; if the call throws, the play flag keeps its old
    // value. resumeAsync() follows the same rule.
    if (self) {
        isPlaying_ = false;
        logEvent(QStringLiteral("audio_pause"));
    }
}

QCoro::Task<void> AudioService::stopAsync() {
    info(QStringLiteral("stopAsync"));
    // Set before the host is asked, because the end of the queue caused by this stop may be
    // reported before the answer. consumeNaturalQueueEndAllowance() reads it to tell such an end
    // from a natural one.
    stopWindowEnd_ = scheduler_.nowMs() + kStopAllowanceMs;
    isNativeStation = false;
    if (options_.testEnvironment) {
        co_return;
    }
    QPointer<AudioService> self(this);
    co_await musicInvoke(CallType::stop, Value::object());
    if (self) {
        logEvent(QStringLiteral("audio_stop"));
    }
}

QCoro::Task<void> AudioService::resumeAsync() {
    info(QStringLiteral("resumeAsync"));
    if (options_.testEnvironment) {
        co_return;
    }
    QPointer<AudioService> self(this);
    co_await musicInvoke(CallType::resume, Value::object());
    if (self) {
        isPlaying_ = true;
        logEvent(QStringLiteral("audio_resume"));
    }
}

QCoro::Task<void> AudioService::forwardAsync() {
    info(QStringLiteral("forwardAsync"));
    if (options_.testEnvironment) {
        co_return;
    }
    // When a reload is pending, the skip is made by playing a rotated list instead of sending a
    // forward command.
    if (reloadIdsPending) {
        co_await reloadIdsPlayForwardAsync();
        co_return;
    }
    QPointer<AudioService> self(this);
    co_await musicInvoke(CallType::forward, Value::object());
    if (self) {
        logEvent(QStringLiteral("audio_forward"));
    }
}

QCoro::Task<void> AudioService::reloadIdsPlayForwardAsync() {
    info(QStringLiteral("reloadIdsPlayForwardAsync"));
    if (reloadIds && !reloadIds->empty()) {
        // Moves the first id to the end, so a,b,c becomes b,c,a and playback starts at what was
        // the next song. A single id stays the same and starts again.
        std::vector<QString> rotated(reloadIds->begin() + 1, reloadIds->end());
        rotated.push_back(reloadIds->front());
        // The play runs on its own and this method does not wait for it. The list is moved into
        // the task, so clearing reloadIds below does not affect it.
        utils::spawn(playAsync(std::move(rotated)));
    }
    reloadIdsPending = false;
    reloadIds.reset();
    co_return;
}

QCoro::Task<void> AudioService::previousAsync() {
    info(QStringLiteral("previousAsync"));
    if (options_.testEnvironment) {
        co_return;
    }
    QPointer<AudioService> self(this);
    co_await musicInvoke(CallType::previous, Value::object());
    if (self) {
        logEvent(QStringLiteral("audio_previous"));
    }
}

QCoro::Task<void> AudioService::seekToAsync(double seconds) {
    info(QStringLiteral("seekToAsync"));
    if (options_.testEnvironment) {
        co_return;
    }
    QPointer<AudioService> self(this);
    const music::SeekToArgs arguments{seconds};
    co_await musicInvoke(CallType::seekTo, arguments.toMap());
    if (self) {
        logEvent(QStringLiteral("audio_seekTo"));
    }
}

QCoro::Task<void> AudioService::goToAsync(int moveIndex) {
    info(QStringLiteral("goToAsync"));
    const music::GoToArgs arguments{moveIndex};
    co_await musicInvoke(CallType::goTo, arguments.toMap());
}

// Guarded by configTestEnvironment, not by the testEnvironment option that the transport commands
// check.
QCoro::Task<void> AudioService::setRepeat(RepeatState repeat) {
    info(QStringLiteral("setRepeat ") + common::toString(repeat));
    if (options_.configTestEnvironment) {
        co_return;
    }
    QPointer<AudioService> self(this);
    // The host is given the name of the mode in lower case.
    const music::SetRepeatArgs arguments{common::toString(repeat).toLower()};
    co_await musicInvoke(CallType::setRepeat, arguments.toMap());
    if (self) {
        logEvent(QStringLiteral("audio_setRepeat"));
    }
}

QCoro::Task<RepeatState> AudioService::getRepeatMode() {
    info(QStringLiteral("getRepeatMode"));
    if (options_.testEnvironment) {
        co_return RepeatState::all;
    }
    QPointer<AudioService> self(this);
    // Armed before the question, so a host that never answers leads to the subscription offer.
    armWatchdog(kRepeatWatchdogMs);
    const Value answer = co_await musicInvoke(CallType::getRepeatMode, Value::object());
    if (!self) {
        co_return RepeatState::none;
    }
    nativeAppResponded_ = true;
    const QString text =
        answer.is_string() ? toolkit::toQString(answer.get<std::string>()) : QStringLiteral("null");
    info(QStringLiteral("getRepeatMode result = ") + text);
    if (text == QStringLiteral("MPMusicRepeatModeDefault")) {
        // The default mode is replaced by an explicit none on the host, so that host and app
        // agree. Other unknown answers, and those that are not text, are read as none without
        // writing anything back.
        co_await setRepeat(RepeatState::none);
        co_return RepeatState::none;
    }
    if (text == QStringLiteral("MPMusicRepeatModeOne")) {
        co_return RepeatState::one;
    }
    if (text == QStringLiteral("MPMusicRepeatModeAll")) {
        co_return RepeatState::all;
    }
    co_return RepeatState::none;
}

// Asks the host for its state and caches the answer. A cached answer can be up to kStateCacheMs
// old; forceRefresh skips reading the cache but still renews it.
QCoro::Task<PlayerStateType> AudioService::currentPlayerStateAsync(bool forceRefresh) {
    info(QStringLiteral("currentPlayerStateAsync: forceRefresh=") +
         (forceRefresh ? QStringLiteral("true") : QStringLiteral("false")));
    if (options_.testEnvironment) {
        co_return PlayerStateType::play;
    }
    if (!forceRefresh && cachedPlayerState_) {
        info(QStringLiteral("currentPlayerStateAsync: source=cache state=") +
             common::toString(*cachedPlayerState_));
        co_return *cachedPlayerState_;
    }
    QPointer<AudioService> self(this);
    const Value answer = co_await musicInvoke(CallType::currentPlayerState, Value::object());
    const auto raw = utils::DynamicCasts::asInt(answer);
    // 0 is stop and 1 is play. Every other number, and an answer that is no number, stays at
    // pause.
    PlayerStateType state = PlayerStateType::pause;
    if (raw == 0) {
        state = PlayerStateType::stop;
    } else if (raw == 1) {
        state = PlayerStateType::play;
    }
    if (!self) {
        co_return state;
    }
    cachedPlayerState_ = state;
    info(QStringLiteral("currentPlayerStateAsync: source=native raw=") +
         (raw ? QString::number(*raw) : QStringLiteral("null")) + QStringLiteral(" state=") +
         common::toString(state));
    // The timer removes the entry again, so the next call after that asks the host.
    cacheClear_.startSingleShot(kStateCacheMs, this, [this]() { cachedPlayerState_.reset(); });
    co_return state;
}

QCoro::Task<double> AudioService::currentPlaybackPositionAsync() {
    if (options_.testEnvironment) {
        co_return 0.0;
    }
    const Value answer = co_await musicInvoke(CallType::currentPlaybackPosition, Value::object());
    co_return audioSeconds(answer);
}

QCoro::Task<double> AudioService::currentTrackDurationAsync() {
    info(QStringLiteral("currentTrackDurationAsync"));
    if (options_.testEnvironment) {
        co_return 0.0;
    }
    const Value answer = co_await musicInvoke(CallType::currentTrackDuration, Value::object());
    info(QStringLiteral("currentTrackDurationAsync result: ") + toolkit::toQString(answer.dump()));
    co_return audioSeconds(answer);
}

QCoro::Task<std::optional<NowPlayingItem>> AudioService::nowPlayingAsync() {
    info(QStringLiteral("nowPlayingAsync"));
    if (options_.testEnvironment) {
        co_return std::nullopt;
    }
    const Value answer = co_await musicInvoke(CallType::nowPlayingInfo, Value::object());
    co_return NowPlayingItem::fromMap(answer);
}

QCoro::Task<PlaybackAudioQuality> AudioService::currentAudioQualityAsync() {
    const Value value = co_await musicInvoke(CallType::currentAudioQuality, Value::object());
    // An answer that is not text is passed on as absent, leaving the choice of quality to the
    // conversion.
    co_return audioQualityFromNative(
        value.is_string() ? std::optional<QString>(toolkit::toQString(value.get<std::string>()))
                          : std::nullopt);
}

// Starts a station and returns whether the host accepted it. The local flags change only after the
// settle delay, and updatePlay_ stays up from before the call until then. An empty id is refused
// at once and leaves the current playback state as it is.
QCoro::Task<bool> AudioService::playStationAsync(QString id, bool play, QString storefront,
                                                 std::optional<QString> url) {
    info(QStringLiteral("playStationAsync id=") + id + QStringLiteral(" storefront=") + storefront);
    if (id.isEmpty()) {
        co_return false;
    }
    // Drops what belonged to the previous queue. With the stop window gone,
    // consumeNaturalQueueEndAllowance() answers true again even shortly after a stop.
    reloadIdsPending = false;
    reloadIds.reset();
    stopWindowEnd_.reset();
    stationItemId_.reset();
    queueWindow_.reset({});
    if (options_.testEnvironment) {
        isNativeStation = true;
        isPlaying_ = play;
        co_return true;
    }
    QPointer<AudioService> self(this);
    updatePlay_ = true;
    const music::PlayStationArgs arguments{id, storefront, url, play};
    Value answer;
    try {
        answer = co_await musicInvoke(CallType::playStation, arguments.toMap());
    } catch (...) {
        if (self) {
            isNativeStation = false;
            isPlaying_ = false;
            // A co_await is not allowed inside a catch block, so the delay is a timer here instead
            // of the sleep used after a normal answer. The exception then goes on to the caller.
            scheduler_.schedule(kStationSettleMs, this, [this]() { updatePlay_ = false; });
        }
        throw;
    }
    // Both the boolean true and the text "true" in any letter case count as accepted; null or
    // another value is a refusal.
    const bool accepted =
        (answer.is_boolean() && answer.get<bool>()) ||
        (answer.is_string() &&
         toolkit::toQString(answer.get<std::string>()).toLower() == QStringLiteral("true"));
    // The delay applies to a refusal as well. If the service goes during it, the caller still gets
    // the host's answer.
    co_await scheduler_.sleepAsync(kStationSettleMs);
    if (!self) {
        co_return accepted;
    }
    updatePlay_ = false;
    isNativeStation = accepted;
    // An accepted station that was requested with play false is set as the station but not marked
    // as playing.
    isPlaying_ = accepted && play;
    if (accepted) {
        logEvent(QStringLiteral("audio_play"));
        const auto item = co_await nowPlayingAsync();
        // The object is checked again, because asking for the current song was another co_await.
        if (self && item && link_ && link_->isBlocRegistered()) {
            link_->addSyncNative(*item, std::nullopt);
        }
    }
    co_return accepted;
}

QCoro::Task<bool> AudioService::openAppleMusicAsync() {
    // Goes to the channel directly because this method name is a constant of the music channel,
    // not a CallType. Only a boolean true counts as success here.
    const Value value =
        co_await music_->invoke(QString::fromLatin1(music::kOpenAppleMusic), Value::object());
    co_return value.is_boolean() && value.get<bool>();
}

QCoro::Task<void> AudioService::setVolumeAsync() {
    // An OutputVolume set on the service takes precedence over the shared one.
    OutputVolume &volume =
        outputVolume_ != nullptr ? *outputVolume_ : OutputVolume::shared(messenger_, scheduler_);
    // Refreshed first, because the volume is set for a particular output and the id must be that
    // of the current one. A missing output, a missing id or a fixed volume ends in the exception.
    const std::optional<AudioOutputVolume> output = co_await volume.refresh();
    if (!output || !output->outputId || !output->canSetVolume) {
        throw OutputVolumeUnsupportedError("Output volume control is unavailable");
    }
    co_await volume.set(*output->outputId, 1.0);
}

QCoro::Task<void> AudioService::checkApp(QString appUrl) {
    info(QStringLiteral("checkApp"));
    const music::AppUrlArgs arguments{appUrl};
    // The answer is only logged; the caller learns nothing but that the call ended.
    const Value answer = co_await musicInvoke(CallType::checkApp, arguments.toMap());
    info(QStringLiteral("checkApp ") + (answer.is_string()
                                            ? toolkit::toQString(answer.get<std::string>())
                                            : toolkit::toQString(answer.dump())));
}

QCoro::Task<void> AudioService::openApp(QString appUrl) {
    const music::AppUrlArgs arguments{appUrl};
    co_await musicInvoke(CallType::openapp, arguments.toMap());
}

// The members below have no counterpart on this platform: the host keeps
// no library of its own and needs no player set-up, so each only logs.
void AudioService::setInfinitePlaybackEnabled(bool enabled) {
    Q_UNUSED(enabled);
}

QCoro::Task<void> AudioService::initPlayerAsync() {
    info(QStringLiteral("initPlayerAsync"));
    co_return;
}

void AudioService::addSongToLibrary(const QString &id) {
    info(QStringLiteral("addSongToLibrary"));
    info(QStringLiteral("addSongToLibrary ") + id);
}

QCoro::Task<std::optional<std::vector<QString>>> AudioService::getSongNativeIdsAsync() {
    info(QStringLiteral("getSongNativeIdsAsync"));
    // Absent rather than an empty list, as in the three song getters that follow.
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>> AudioService::getSongsNativeAsync() {
    info(QStringLiteral("getSongsNativeAsync"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>> AudioService::getSongsAsync() {
    info(QStringLiteral("getSongsAsync"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>> AudioService::getRecentsSongsAsync() {
    info(QStringLiteral("getRecentsSongsAsync"));
    co_return std::nullopt;
}

ShuffleState AudioService::getNewShuffle(ShuffleState current) {
    info(QStringLiteral("getNewShuffle"));
    return nextShuffle(current);
}

RepeatState AudioService::getNewRepeat(RepeatState current) {
    const RepeatState next = nextRepeat(current);
    info(QStringLiteral("getNewRepeat ") + common::toString(next));
    return next;
}

// True when the end of the queue counts as natural, false when a recent stop explains it. Reading
// the window also clears it, so one stop covers a single end. With a window up to 5000 ms, a call
// at 5000 gives false and the next call gives true.
bool AudioService::consumeNaturalQueueEndAllowance() {
    const auto end = std::exchange(stopWindowEnd_, std::nullopt);
    return !end || scheduler_.nowMs() > *end;
}

void AudioService::confirmCurrentNativeQueueItem(const std::optional<QString> &id) {
    queueWindow_.confirmCurrent(id);
    // A station has no id list of its own in the app, so its current song is learned here, and it
    // becomes a recent song only while playing. For an ordinary queue playAsync() has already
    // reported the first id.
    if (isNativeStation) {
        stationItemId_ = id;
        if (isPlaying_) {
            recent(id);
        }
    }
}

void AudioService::recent(const std::optional<QString> &id) {
    // Only repeats in a row are suppressed: a,a,b,a is reported as a,b,a. An absent id leaves the
    // last one remembered.
    if (!id || id == lastRecentId_) {
        return;
    }
    lastRecentId_ = id;
    if (hooks_.recentSong) {
        hooks_.recentSong(*id);
    }
}

} // namespace lirva::app::services::common
