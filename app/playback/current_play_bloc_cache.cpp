// The primary bloc's saved queue: the debounced save pipeline, the write
// chain and the one-time restore.
#include "app/playback/current_play_bloc.h"

#include "cache/cache_transaction.h"
#include "cache/cache_value_codec.h"
#include "cache/drift_manager.h"
#include "utils/computer_di.h"
#include "utils/spawn.h"

#include <nlohmann/json.hpp>

namespace lirva::app::playback {

// Named rather than file-local: coroutine frames hold them.
namespace bloc_cache_detail {

// What the restore read, in one transaction on the database worker.
struct CurrentPlaySavedDocument {
    std::optional<nlohmann::ordered_json> state;
    std::optional<nlohmann::ordered_json> songs;
    std::optional<nlohmann::ordered_json> resources;
    std::optional<QString> account;
};

// The merged document and the storefront travel as one argument, so the compute job reads nothing
// from the bloc.
struct CurrentPlayRestoreInput {
    nlohmann::ordered_json map;
    std::optional<QString> storefront;
};

} // namespace bloc_cache_detail

namespace {

using bloc_cache_detail::CurrentPlayRestoreInput;
using bloc_cache_detail::CurrentPlaySavedDocument;

using Json = nlohmann::ordered_json;
using cache::CacheTransaction;
using cache::CacheValueCodec;

const QString kCacheTag = QStringLiteral("CurrentPlayBloc");
const QString kStateKey = QStringLiteral("currentState");
const QString kSongsKey = QStringLiteral("currentSongs");
const QString kResourcesKey = QStringLiteral("currentResources");
// The account the saved queue belongs to, written with the queue.
const QString kAccountKey = QStringLiteral("currentAccount");

// A missing key, undecodable text and JSON of the wrong shape all come back as nullopt, so callers
// handle damaged data exactly like data that was never saved.
std::optional<Json> currentPlayReadJson(CacheTransaction &transaction, const QString &key,
                                        CacheValueCodec::JsonShape shape) {
    const auto text = transaction.getString(key, true);
    if (!text) {
        return std::nullopt;
    }
    auto decoded = CacheValueCodec::decode(*text, shape);
    if (decoded.status != CacheValueCodec::DecodeStatus::ok) {
        return std::nullopt;
    }
    return std::move(decoded.value);
}

// Reads whose queue this is into `account` (left empty when the bloc knows
// no accounts). False when signed out: the queue then belongs to nobody.
bool currentPlayAccount(const std::function<std::optional<QString>()> &accountId,
                        std::optional<QString> &account) {
    if (!accountId) {
        return true;
    }
    account = accountId();
    return account.has_value();
}

// Takes the caller's transaction so that all four keys go together; removing only some would leave
// a head without its songs, or a queue without its owner.
void currentPlayForget(CacheTransaction &transaction) {
    transaction.remove(kStateKey);
    transaction.remove(kSongsKey);
    transaction.remove(kResourcesKey);
    transaction.remove(kAccountKey);
}

} // namespace

// Filters state changes down to the ones worth writing. Closing, dataless and loading states
// return before settledModel_ is touched, so the comparison below runs between settled states.
void CurrentPlayBloc::saveDecision(const CurrentPlayState & /*current*/,
                                   const CurrentPlayState &next) {
    if (isClosing() || !next.data() || next.isLoading()) {
        return;
    }
    const auto &nextModel = *next.data();
    // Compared with the last settled queue, not the state before: a loading
    // state in between was never saved.
    const auto settled = std::exchange(settledModel_, nextModel.currentPlayModel);
    // The exchange above has already run, so station and empty states also replace the last
    // settled model. Coming back from an empty queue to the earlier one therefore counts as a
    // change and is saved again.
    if (nextModel.isStationPlayback()) {
        return;
    }
    if (!nextModel.currentPlayModel || !nextModel.currentPlayModel->songs() ||
        nextModel.currentPlayModel->songs()->empty()) {
        return;
    }
    // The cache currently describes a station, so the queue is written at once, without debounce
    // or comparison. Even an unchanged queue must be written here, or a restart would bring the
    // station back.
    if (stationCached_) {
        utils::spawn(saveQueue(*nextModel.currentPlayModel));
        return;
    }
    if (settled == nextModel.currentPlayModel) {
        return;
    }
    logger().d(QStringLiteral("push ") + nextModel.currentPlayModel->toString(), kCacheTag);
    pushSave(*nextModel.currentPlayModel);
}

// Keeps just the newest model: if queue A and then queue B arrive before the timer fires, B
// overwrites A in pendingSave_ and A is not written.
void CurrentPlayBloc::pushSave(CurrentPlayModel model) {
    pendingSave_ = std::move(model);
    saveTimer_.startSingleShot(kSaveDebounceMs, &timerContext_, [this]() {
        // A flush or a sign-out may have emptied the slot in the meantime, and then there is
        // nothing to save.
        if (!pendingSave_) {
            return;
        }
        CurrentPlayModel model = std::move(*pendingSave_);
        pendingSave_.reset();
        utils::spawn(onSave(std::move(model)));
    });
}

// Checks the conditions again when the save is due, not when it was requested: a station may have
// started during the debounce, and its saved record must not be overwritten by the older queue.
QCoro::Task<void> CurrentPlayBloc::onSave(CurrentPlayModel model) {
    const auto &data = state().data();
    if (!bindNativeState_ || (data && data->isStationPlayback())) {
        co_return;
    }
    co_await saveQueue(std::move(model));
}

QCoro::Task<void> CurrentPlayBloc::saveQueue(CurrentPlayModel model) {
    // Cleared before the first suspension, so later state changes go back to the debounced path
    // while this write is still waiting its turn.
    stationCached_ = false;
    if (deps_.cache == nullptr) {
        co_return;
    }
    // Signed out: the queue belongs to nobody and is not kept.
    std::optional<QString> account;
    if (!currentPlayAccount(deps_.accountId, account)) {
        co_return;
    }
    logger().i(QStringLiteral("save ") + model.toString(), kCacheTag);
    // The model is turned into JSON now, while the write may run later behind others. The closure
    // holds this snapshot and the manager pointer instead of the bloc, so later queue changes do
    // not leak into it.
    auto snapshot = std::make_shared<Json>(model.toDtoMap());
    cache::DriftManager *const cacheManager = deps_.cache;
    // The three keys go in one transaction: a crash between them would
    // otherwise restore one queue's songs under another queue's head.
    auto done = enqueueCacheWrite([cacheManager, snapshot, account]() -> QCoro::Task<void> {
        return cacheManager->transactAsync([snapshot, account](CacheTransaction &transaction) {
            // Works on a copy because songs and resources are cut out of it below, leaving the
            // shared snapshot as it was.
            Json state = *snapshot;
            const auto songs = state.find("songs");
            if (songs != state.end() && !songs->is_null()) {
                transaction.putString(kSongsKey, CacheValueCodec::encode(*songs));
            } else {
                // A queue without songs must delete the old value; otherwise the restore would
                // merge an earlier queue's songs into this head. The same holds for resources.
                transaction.remove(kSongsKey);
            }
            const auto resources = state.find("resources");
            if (resources != state.end() && !resources->is_null()) {
                transaction.putString(kResourcesKey, CacheValueCodec::encode(*resources));
            } else {
                transaction.remove(kResourcesKey);
            }
            // Erased only after both lists have been encoded, since the iterators above point into
            // this object. What remains is the small head stored under the state key.
            state.erase("songs");
            state.erase("resources");
            transaction.putString(kStateKey, CacheValueCodec::encode(state));
            if (account) {
                transaction.putString(kAccountKey, *account);
            } else {
                transaction.remove(kAccountKey);
            }
        });
    });
    co_await done.waitAsync();
}

// Replaces just the head with an object holding "station". Saved songs and resources may stay
// behind, because the restore looks for "station" first and then leaves the lists unused.
QCoro::Task<void> CurrentPlayBloc::saveStation(SavedStationPlayback station) {
    if (!bindNativeState_ || deps_.cache == nullptr) {
        co_return;
    }
    std::optional<QString> account;
    if (!currentPlayAccount(deps_.accountId, account)) {
        co_return;
    }
    // Makes saveDecision write the next settled queue immediately, so that it replaces this
    // station record.
    stationCached_ = true;
    auto stationState = std::make_shared<Json>(Json::object());
    (*stationState)["station"] = station.toMap();
    cache::DriftManager *const cacheManager = deps_.cache;
    auto done = enqueueCacheWrite([cacheManager, stationState, account]() -> QCoro::Task<void> {
        return cacheManager->transactAsync([stationState, account](CacheTransaction &transaction) {
            transaction.putString(kStateKey, CacheValueCodec::encode(*stationState));
            if (account) {
                transaction.putString(kAccountKey, *account);
            }
        });
    });
    co_await done.waitAsync();
}

// Stops the timer and drops the pending model first, or a debounced save could fire later and
// write the queue back. The removal then joins the end of the write chain, behind saves that were
// already queued.
QCoro::Task<void> CurrentPlayBloc::forgetSavedQueueAsync() {
    saveTimer_.stop();
    pendingSave_.reset();
    stationCached_ = false;
    if (!bindNativeState_ || deps_.cache == nullptr) {
        co_return;
    }
    logger().i(QStringLiteral("forget the saved queue (signed out)"), kCacheTag);
    cache::DriftManager *const cacheManager = deps_.cache;
    auto done = enqueueCacheWrite([cacheManager]() -> QCoro::Task<void> {
        return cacheManager->transactAsync(
            [](CacheTransaction &transaction) { currentPlayForget(transaction); });
    });
    co_await done.waitAsync();
}

// Links writes into a chain: the new completion becomes the tail, and the runner receives the tail
// it replaced. With writes A, B and C, B is given A's completion and C is given B's. The first
// write gets an empty predecessor.
PlaybackCompletion CurrentPlayBloc::enqueueCacheWrite(CacheWrite write) {
    PlaybackCompletion done;
    auto previous = std::exchange(lastCacheWrite_, done);
    utils::spawn(
        currentPlayRunCacheWrite(std::move(previous), std::move(write), done, logger().name()));
    return done;
}

QCoro::Task<void> CurrentPlayBloc::cacheWritesSettledAsync() {
    if (lastCacheWrite_) {
        // Copied before waiting, because another write may replace lastCacheWrite_ during the
        // suspension. Writes queued after this point are not waited for.
        const auto last = *lastCacheWrite_;
        co_await last.waitAsync();
    }
}

// Brings the debounced save forward and then waits for the tail of the chain, which also covers
// writes that were started elsewhere without being awaited. The order matters: the pending save
// has to join the chain before its end is awaited.
QCoro::Task<void> CurrentPlayBloc::flushPendingSaveAsync() {
    saveTimer_.stop();
    if (pendingSave_) {
        CurrentPlayModel model = std::move(*pendingSave_);
        pendingSave_.reset();
        logger().i(QStringLiteral("write the pending save before the end"), kCacheTag);
        auto save = onSave(std::move(model));
        co_await std::move(save);
    }
    auto settled = cacheWritesSettledAsync();
    co_await std::move(settled);
}

// Restores the saved station or queue by adding an event, so the result passes through the bloc's
// normal event handling. The flag is set before the account check, so a signed-out call also uses
// up the single attempt.
QCoro::Task<void> CurrentPlayBloc::loadFromCache() {
    if (!bindNativeState_ || cacheLoadStarted_ || deps_.cache == nullptr) {
        co_return;
    }
    cacheLoadStarted_ = true;
    // Remembered to notice whether the native queue moved on while the cache was being read; a
    // restore that finds a different generation gives up instead of replacing newer playback.
    const int generation = nativeQueueProjectionGeneration_;
    // The coroutine can outlive the bloc, so the token is held locally and checked after the
    // awaits below before any member is used.
    const auto alive = aliveToken();
    const std::optional<QString> storefront = deps_.storefront ? deps_.storefront() : std::nullopt;
    std::optional<QString> account;
    if (!currentPlayAccount(deps_.accountId, account)) {
        co_return;
    }
    try {
        auto document = co_await deps_.cache->transactAsync([](CacheTransaction &transaction) {
            CurrentPlaySavedDocument read;
            read.state =
                currentPlayReadJson(transaction, kStateKey, CacheValueCodec::JsonShape::object);
            read.songs =
                currentPlayReadJson(transaction, kSongsKey, CacheValueCodec::JsonShape::list);
            read.resources =
                currentPlayReadJson(transaction, kResourcesKey, CacheValueCodec::JsonShape::list);
            read.account = transaction.getString(kAccountKey, true);
            return read;
        });
        if (!*alive) {
            co_return;
        }
        // Dropped only when both accounts are known and differ: saved "A" with current "B" is
        // forgotten, while a queue saved without an account is still restored.
        if (account && document.account && *document.account != *account) {
            // Another account's queue: it is not ours to restore or keep.
            logger().i(QStringLiteral("Dropping the saved queue of another account"), kCacheTag);
            co_await forgetSavedQueueAsync();
            co_return;
        }
        auto &state = document.state;
        if (state && state->contains("station")) {
            const auto station = SavedStationPlayback::fromMap((*state)["station"]);
            // An unreadable station ends the restore but leaves the record in the cache, where the
            // next saved queue or station overwrites it.
            if (!station) {
                logger().w(QStringLiteral("Ignoring invalid saved station"), kCacheTag);
                co_return;
            }
            // Set as if the station had just been saved, so the next settled queue replaces the
            // record without debounce.
            stationCached_ = true;
            // Without a settings reader or a stored value, the station starts playing.
            const bool autoPlay =
                (deps_.boolSetting ? deps_.boolSetting(QStringLiteral("autoPlay")) : std::nullopt)
                    .value_or(true);
            if (isClosing() || nativeQueueProjectionGeneration_ != generation) {
                co_return;
            }
            auto event = std::make_shared<PlayStationCurrentPlayEvent>();
            event->stationId = station->id;
            event->storefront = station->storefront;
            event->title = station->title;
            event->url = station->url;
            event->play = autoPlay;
            // Passed along so the event carries the generation this restore was based on, as the
            // queue can still move on after the event is added.
            event->restoreGeneration = generation;
            add(std::move(event));
            co_return;
        }
        logger().i(QStringLiteral("restoredControl.isEmpty = ") + ((!state || state->empty())
                                                                       ? QStringLiteral("true")
                                                                       : QStringLiteral("false")),
                   kCacheTag);
        if (!state || state->empty()) {
            co_return;
        }
        // Puts the separately stored lists back under the names saveQueue cut them from, so
        // fromDtoMap sees the layout toDtoMap produced.
        if (document.songs) {
            (*state)["songs"] = std::move(*document.songs);
        }
        if (document.resources) {
            (*state)["resources"] = std::move(*document.resources);
        }
        // Reading thousands of songs is CPU work: off the UI loop.
        CurrentPlayRestoreInput input{std::move(*state), storefront};
        auto reading = utils::ComputerDi::instance().compute(
            [](const CurrentPlayRestoreInput &saved) {
                return CurrentPlayModel::fromDtoMap(saved.map, saved.storefront);
            },
            std::move(input));
        CurrentPlayModel model = co_await std::move(reading);
        if (!*alive) {
            co_return;
        }
        logger().i(QStringLiteral("start load PlaySongsCurrentPlayEvents"), kCacheTag);
        // Checked again because parsing was another suspension, during which the user may have
        // started something else.
        if (isClosing() || nativeQueueProjectionGeneration_ != generation) {
            co_return;
        }
        auto event = std::make_shared<PlaySongsCurrentPlayEvent>();
        // Read before the model is moved into the event on the next line.
        event->song = model.currentSong();
        event->currentPlayModel = std::move(model);
        event->sourceOfEvent = FromPlayState::cacheLoad;
        add(std::move(event));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // logger() belongs to the bloc, so a failure that arrives after the bloc is gone is
        // dropped silently.
        if (*alive) {
            logger().e(utils::describeException(error), utils::LogError(error), kCacheTag,
                       bloc::stackTraceOf(error));
        }
    }
}

} // namespace lirva::app::playback
