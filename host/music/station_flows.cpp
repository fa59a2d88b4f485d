/*
 * Starts a radio station as a paced sequence on the player: authorization, catalogue lookup, stop,
 * queue, then play or prepare. playStation takes a new queue generation and spawns a wrapper,
 * which runs the sequence and turns its outcome into one answer. Waits may resume on another
 * thread, so the code hops back to the main thread before it touches the player or the
 * bookkeeping. Between the steps that change the player the flow checks its generation, and an
 * internal exception unwinds it once a newer one has taken over.
 */
#include "host/music/station_flows.h"

#include "host/music/main_thread.h"
#include "host/platform/player_error.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::host::music {

namespace {

using platform::AuthorizationStatus;
using platform::PlaybackStatus;
using platform::PlayerError;

// The flow was replaced by a newer generation (or the host is going away):
// it ends with false.
struct StationFlowSuperseded {};

PlayerError stationFailure(const std::exception_ptr &error) {
    try {
        // Rethrowing is the way to get at the type inside an exception_ptr. A PlayerError keeps
        // its own domain and code; anything else is reported under the playback domain with code
        // 0.
        std::rethrow_exception(error);
    } catch (const PlayerError &failure) {
        return failure;
    } catch (const std::exception &failure) {
        return {QString::fromLatin1(platform::error_domain::kPlayback), 0,
                QString::fromUtf8(failure.what())};
    } catch (...) {
        return {QString::fromLatin1(platform::error_domain::kPlayback), 0,
                QStringLiteral("Unknown failure.")};
    }
}

// The player's queue holds playable items; a station is one that never
// ends by itself.
platform::Song stationItem(const platform::Station &station) {
    platform::Song item;
    item.id = station.id;
    item.title = station.name;
    item.hasPlayParameters = station.hasPlayParameters;
    return item;
}

} // namespace

StationFlows::StationFlows(platform::MusicPlayer &player,
                           platform::MusicAuthorization &authorization,
                           platform::MusicCatalog &catalog, QueueBookkeeping &bookkeeping,
                           utils::Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_authorization(authorization)
    , m_catalog(catalog)
    , m_bookkeeping(bookkeeping)
    , m_scheduler(scheduler) {}

void StationFlows::playStation(QString id, QString storefront, bool shouldPlay, AnswerFn answer) {
    // The generation begins before the flow is spawned, so older flows are already stale when this
    // one takes its first step.
    const QUuid generation = m_bookkeeping.beginQueueGeneration();
    utils::spawn(answerWhenDoneAsync(std::move(id), std::move(storefront), shouldPlay, generation,
                                     std::move(answer)));
}

QCoro::Task<void> StationFlows::answerWhenDoneAsync(QString id, QString storefront, bool shouldPlay,
                                                    QUuid generation, AnswerFn answer) {
    toolkit::MethodResult result = toolkit::Value(false);
    std::exception_ptr failure;
    try {
        const bool started = co_await playStationAsync(id, storefront, shouldPlay, generation);
        result = toolkit::Value(started);
    } catch (const StationFlowSuperseded &) {
        result = toolkit::Value(false);
    } catch (...) {
        // A co_await is not allowed inside a catch handler, so the failure is kept and turned into
        // an answer after the hop below.
        failure = std::current_exception();
    }
    MainThreadHop hop;
    co_await hop;
    if (failure) {
        const PlayerError error = stationFailure(failure);
        toolkit::Value details = toolkit::Value::object();
        details["stationId"] = toolkit::toStdString(id);
        details["storefront"] = toolkit::toStdString(storefront);
        details["nativeDomain"] = toolkit::toStdString(error.domain());
        details["nativeCode"] = error.code();
        result = toolkit::MethodError{QStringLiteral("station_playback_failed"),
                                      error.description(), details};
    }
    answer(result);
}

QCoro::Task<void> StationFlows::waitAsync(qint64 ms) {
    // The reference is taken before the wait and no member is used after it, so this coroutine can
    // resume even if the object is gone by then.
    auto &scheduler = m_scheduler;
    co_await scheduler.sleepAsync(ms);
    MainThreadHop hop;
    co_await hop;
}

QCoro::Task<bool> StationFlows::playStationAsync(QString id, QString storefront, bool shouldPlay,
                                                 QUuid generation) {
    // Turns null when the object is destroyed during a wait; the helpers below test it before they
    // reach for a member.
    QPointer<StationFlows> self(this);
    const auto isCurrent = [&self, generation]() {
        // The projection is compared, not the build id: finish clears the build id, while the
        // projection stays until a newer generation or a cancellation replaces it.
        return self && self->m_bookkeeping.queueProjectionId == generation;
    };
    // Every way out but the first check gives the build token back, when it
    // is still this generation's.
    const auto finish = [&self, generation]() {
        if (self) {
            self->m_bookkeeping.clearQueueBuildId(generation);
        }
    };
    const auto check = [&isCurrent, &finish]() {
        if (!isCurrent()) {
            finish();
            throw StationFlowSuperseded{};
        }
    };
    MainThreadHop hop;

    if (!isCurrent()) {
        co_return false;
    }
    // These references live in the coroutine's frame, so using them after a wait doesn't go
    // through this object. What they refer to outlives the flows.
    auto &authorization = m_authorization;
    auto &catalog = m_catalog;
    auto &player = m_player;

    try {
        if (authorization.status() != AuthorizationStatus::Authorized) {
            const auto status = co_await authorization.requestAsync();
            co_await hop;
            if (status != AuthorizationStatus::Authorized) {
                finish();
                co_return false;
            }
        }
        const bool canPlay = co_await authorization.canPlayCatalogContentAsync();
        co_await hop;
        if (!canPlay) {
            finish();
            co_return false;
        }
        const auto station = co_await catalog.stationAsync(id, storefront);
        co_await hop;
        // A player of preview clips has nothing to play for a station.
        if (!station || !player.canPlay(stationItem(*station))) {
            finish();
            co_return false;
        }

        // The steps above leave the player alone and don't test the generation, so a flow that
        // went stale during them has to end here, before it stops what a newer flow plays.
        check();
        player.stop();
        // Looks up to 20 times, 100 ms apart. A player that reports stopped at the first look
        // costs just the 500 ms settling time; one that doesn't report it costs 20 * 100 + 500 =
        // 2500 ms, and the station is queued regardless.
        for (int polls = 0;; ++polls) {
            check();
            if (player.state().status == PlaybackStatus::Stopped) {
                co_await waitAsync(kAfterStopMs);
                break;
            }
            co_await waitAsync(kStopPollMs);
            if (polls + 1 == kStopPollLimit) {
                // The player never said it stopped; go on all the same.
                co_await waitAsync(kAfterStopMs);
                break;
            }
        }

        check();
        player.setRepeatMode(platform::RepeatMode::None);
        player.setShuffleMode(platform::ShuffleMode::Off);
        player.setQueue({stationItem(*station)});
        co_await waitAsync(kAfterQueueMs);

        check();
        // One retry at most: a first PlayerError leads to a 500 ms wait and a second attempt, and
        // a second one is thrown. Other exceptions skip the retry and go to the outer handler.
        bool retryAllowed = true;
        for (;;) {
            std::optional<PlayerError> attemptFailure;
            try {
                if (shouldPlay) {
                    co_await player.playAsync();
                } else {
                    co_await player.prepareToPlayAsync();
                }
            } catch (const PlayerError &error) {
                attemptFailure = error;
            }
            co_await hop;
            if (!attemptFailure) {
                // The start succeeded, but a newer generation may have begun while it was awaited;
                // the flow then ends as superseded and the answer is false.
                check();
                finish();
                co_return true;
            }
            if (!retryAllowed || !isCurrent()) {
                throw *attemptFailure;
            }
            co_await waitAsync(kStartRetryMs);
            retryAllowed = false;
            check();
        }
    } catch (const StationFlowSuperseded &) {
        // The check that threw this has already called finish, so there is nothing left to give
        // back.
        throw;
    } catch (...) {
        finish();
        throw;
    }
}

} // namespace lirva::host::music
