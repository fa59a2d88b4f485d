/*
 * Turns a list of song ids into a playing queue: the first playable song is started alone and the
 * call is answered, then the rest are appended behind it at a slow pace. One play is a chain of
 * coroutines, playFlowAsync around playUrisAsync around its steps, and a step that finds nothing
 * can start throws PlayStepFailed. The generation id from the shared bookkeeping decides who owns
 * the build, so the flows compare their own id with it between waits and end once it is stale. A
 * cancellation fires the token in the build's handle and is answered after that build has ended.
 */
#include "host/music/playback_flows.h"

#include "host/music/main_thread.h"
#include "host/music/playback_flows_steps.h"
#include "host/platform/player_error.h"
#include "utils/spawn.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace lirva::host::music {

namespace {
Q_LOGGING_CATEGORY(lcFlows, "lirva.host.music")

using namespace flow_steps;
using platform::PlaybackStatus;
using platform::PlayerError;

// Why a "play" could start nothing; the "reason" detail of "play_failed".
namespace play_failure {
// The list was empty or held only empty strings; this is found before the music service or the
// player is asked anything.
constexpr auto kNoPlayableIds = "noPlayableIds";
constexpr auto kNotAuthorized = "notAuthorized";
// Covers both a plain "no" about the subscription and a query that failed; only the second one
// carries a cause.
constexpr auto kSubscriptionUnavailable = "subscriptionUnavailable";
constexpr auto kCatalogRequestFailed = "catalogRequestFailed";
// Unlike kNoPlayableIds, there were ids and the catalogue answered for them, but no song among
// them passed the player's canPlay.
constexpr auto kNoPlayableSong = "noPlayableSong";
constexpr auto kStartFailed = "startFailed";
} // namespace play_failure

// The native details of the cause form the base and the reason is written over them, so "reason"
// holds the play_failure text even if the details had a key of that name. Without a cause the
// details hold the reason alone.
toolkit::MethodError playFailure(const char *reason, const QString &message,
                                 const std::optional<PlayerError> &cause = std::nullopt) {
    toolkit::Value details = cause ? nativeDetails(*cause) : toolkit::Value::object();
    details["reason"] = reason;
    if (cause) {
        details["nativeDescription"] = toolkit::toStdString(cause->description());
    }
    return {QStringLiteral("play_failed"), message, details};
}

// A step of "play" that found nothing can start: the build ends and the
// call is answered with "play_failed" and this reason.
struct PlayStepFailed {
    // Not owned: it points at one of the play_failure literals, which live as long as the program.
    const char *reason;
    QString message;
    // Set when a request or player call ended in an error, empty when the step decided by itself
    // that it could not go on.
    std::optional<PlayerError> cause;
};

// The flow's owner is gone: nothing of it may be touched again.
void requireAlive(const QPointer<PlaybackFlows> &self) {
    // Looks at the owner only. A stale build passes here, so work that changes the queue needs
    // requireCurrentBuild instead.
    if (!self) {
        throw FlowSuperseded{};
    }
}

} // namespace

// The answer of one "play": given once, with the ids as soon as something
// plays (or a newer call took over), or with the reason nothing could.
struct PlayAnswer {
    AnswerFn answer;
    // The list as the caller sent it, including empty or unplayable ids, not the list of songs
    // that reached the queue.
    toolkit::Value ids;
    // Set before the callback runs, so a callback that leads back into this object cannot answer a
    // second time.
    bool answered = false;

    void accept() {
        if (!answered) {
            answered = true;
            answer(ids);
        }
    }
    // Does nothing after accept(): a play that was already answered because a newer one replaced
    // it does not report its later failure.
    void fail(const toolkit::MethodError &error) {
        if (!answered) {
            answered = true;
            answer(error);
        }
    }
};

PlaybackFlows::PlaybackFlows(platform::MusicPlayer &player, MusicServices services,
                             QueueBookkeeping &bookkeeping, utils::Scheduler &scheduler,
                             const platform::BundleInfo &bundleInfo, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_services(services)
    , m_bookkeeping(bookkeeping)
    , m_scheduler(scheduler)
    , m_bundleInfo(bundleInfo) {
    // `destroyed` comes from QObject's destructor once every QPointer to
    // these flows is null, so the flows woken here see their owner gone.
    connect(this, &QObject::destroyed, this, [sources = m_endWithOwner]() {
        // The list is emptied before anything is cancelled, so whatever runs inside cancel()
        // cannot change the vector this loop walks.
        const auto live = std::exchange(*sources, {});
        for (const auto &weak : live) {
            // A flow that has ended has let go of its source, and its weak entry is then skipped.
            if (const auto source = weak.lock()) {
                source->cancel();
            }
        }
    });
}

// The caller must keep the returned source for as long as it waits on the token. The list holds it
// weakly, so a dropped source is no longer fired when the flows go.
std::shared_ptr<utils::CancellationSource> PlaybackFlows::endsWithOwner() {
    auto source = std::make_shared<utils::CancellationSource>();
    endWithOwner(source);
    return source;
}

void PlaybackFlows::endWithOwner(const std::shared_ptr<utils::CancellationSource> &source) {
    auto &sources = *m_endWithOwner;
    // Entries of ended flows are swept at each registration, which keeps the list near the number
    // of running flows instead of growing with every call.
    std::erase_if(sources, [](const auto &weak) { return weak.expired(); });
    sources.push_back(source);
}

// ---- play -----------------------------------------------------------------

void PlaybackFlows::play(QStringList ids, bool shouldPlay, std::optional<QString> operationId,
                         AnswerFn answer) {
    // The earlier "play" was accepted and is replaced now: it is answered
    // before this one, so the app never sees the answers out of order.
    if (const auto earlier = m_pendingPlay.lock()) {
        // An earlier play that is already busy with its tail was answered before, and accept()
        // then has no effect.
        earlier->accept();
    }
    // Taken before the flow is spawned, because the flow compares this id with the bookkeeping
    // from its first step on.
    const QUuid generation = m_bookkeeping.beginQueueGeneration();
    // Also overwrites the old id when the new call has none, so a late cancellation of the earlier
    // operation no longer matches and cannot hit this build.
    m_bookkeeping.queuePlaybackOperationId = std::move(operationId);
    // Shared by the bookkeeping and the flow: it holds the source that cancels the build and the
    // `ended` event a cancellation waits for. The pointer registered below is an aliasing one,
    // which points at the cancellation member but counts for the whole handle.
    auto handle = std::make_shared<PlaybackTaskHandle>();
    // The earlier handle is dropped, not cancelled: its generation is stale
    // now and it stops at its next check.
    m_bookkeeping.queuePlaybackTask = handle;
    // The build, current or stale, is cancelled when the flows go.
    endWithOwner(std::shared_ptr<utils::CancellationSource>(handle, &handle->cancellation));
    // The ids are converted here because the spawn below moves the list into the flow.
    auto pending = std::make_shared<PlayAnswer>(PlayAnswer{std::move(answer), toValue(ids)});
    m_pendingPlay = pending;
    utils::spawn(playFlowAsync(std::move(ids), shouldPlay, generation, std::move(handle),
                               std::move(pending)));
}

// Outer frame of a build. Superseded and failed flows both fall through to its last two
// statements, so the call gets its answer and whoever waits on the handle is released. A
// PlayStepFailed does not get this far: playUrisAsync turns it into the error answer.
QCoro::Task<void> PlaybackFlows::playFlowAsync(QStringList ids, bool shouldPlay, QUuid generation,
                                               std::shared_ptr<PlaybackTaskHandle> handle,
                                               std::shared_ptr<PlayAnswer> answer) {
    QPointer<PlaybackFlows> self(this);
    try {
        co_await playUrisAsync(std::move(ids), shouldPlay, generation, handle->cancellation.token(),
                               answer);
    } catch (const FlowSuperseded &) {
        // Stale: the bookkeeping belongs to a newer call.
    } catch (const std::exception &error) {
        // A failed wait: the build was cancelled.
        qCDebug(lcFlows) << "play flow ended:" << error.what();
        // The wait may have been cancelled because the flows are going, so the bookkeeping is
        // touched only while the owner is still there.
        if (self) {
            self->m_bookkeeping.finishQueueBuild(generation);
        }
    }
    // Replaced or cancelled before anything started: the request was
    // taken, not refused.
    answer->accept();
    // Comes after the answer of the play, so a cancellation waiting on this event is answered
    // later than the play it cancelled.
    handle->ended.complete(true);
}

// Runs the steps in order inside one try block, so a failed step skips the later ones and is
// answered in a single place. The tail lies outside that block: by then the call has been answered
// and can no longer fail.
QCoro::Task<void> PlaybackFlows::playUrisAsync(QStringList ids, bool shouldPlay, QUuid generation,
                                               utils::CancellationToken cancel,
                                               std::shared_ptr<PlayAnswer> answer) {
    QPointer<PlaybackFlows> self(this);
    QStringList remaining;
    try {
        MainThreadHop hop;
        co_await hop;
        // A newer play may have begun while this one waited for the main thread.
        requireCurrentBuild(self, generation);
        // The index returned by the search counts within this filtered list, so the rest must be
        // cut from it too, not from `ids`.
        const QStringList playable = withoutEmpty(ids);
        if (playable.isEmpty()) {
            throw PlayStepFailed{play_failure::kNoPlayableIds,
                                 QStringLiteral("No song id to play."), std::nullopt};
        }
        // Authorisation and lookup come before the stop, so a play that fails in either of them
        // leaves the current music running.
        co_await authorizeForPlayAsync(cancel);
        auto [first, firstIndex] = co_await firstPlayableSongAsync(playable, cancel);
        co_await stopForBuildAsync(generation, cancel);
        co_await startFirstSongAsync(std::move(first), generation, shouldPlay, cancel);
        // Ids in front of the found song are given up. With five ids and the first playable one at
        // index 2, mid(3) leaves the last two for the tail.
        remaining = playable.mid(firstIndex + 1);
    } catch (const PlayStepFailed &failure) {
        qCDebug(lcFlows) << "play failed:" << failure.reason << failure.message;
        if (self) {
            self->m_bookkeeping.finishQueueBuild(generation);
        }
        answer->fail(playFailure(failure.reason, failure.message, failure.cause));
        co_return;
    }
    // Answered before the tail is built, which is paced at 1.5 s a song: forty more songs take
    // about a minute unless the build is hurried.
    answer->accept();
    co_await buildTailAfterStartAsync(std::move(remaining), generation, cancel);
}

// Both cases end in the same exception, which playFlowAsync swallows without touching the
// bookkeeping. The owner is tested first because the bookkeeping is reached through it.
void PlaybackFlows::requireCurrentBuild(const QPointer<PlaybackFlows> &self, QUuid generation) {
    if (!self || !self->m_bookkeeping.isBuildCurrent(generation)) {
        throw FlowSuperseded{};
    }
}

// Asks for the music service's authorisation when it is not given yet, then
// whether the subscription plays catalogue content.
QCoro::Task<void> PlaybackFlows::authorizeForPlayAsync(utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    auto &authorization = m_services.authorization;
    MainThreadHop hop;
    if (authorization.status() != platform::AuthorizationStatus::Authorized) {
        // Without a usage text the authorisation is not even requested, and the play fails with
        // the same reason as after a refusal.
        if (!m_bundleInfo.hasNonEmptyText(
                QString::fromLatin1(platform::kMusicUsageDescriptionKey))) {
            throw PlayStepFailed{play_failure::kNotAuthorized,
                                 QStringLiteral("The music service has not been authorised."),
                                 std::nullopt};
        }
        auto request = authorization.requestAsync();
        const auto status = co_await untilCancelledAsync(std::move(request), cancel);
        co_await hop;
        // The flows may have gone during the wait, and the code below reads their members again.
        requireAlive(self);
        if (status != platform::AuthorizationStatus::Authorized) {
            throw PlayStepFailed{play_failure::kNotAuthorized,
                                 QStringLiteral("The music service has not been authorised."),
                                 std::nullopt};
        }
    }

    // A failed query leaves canPlay false and fills this, a plain "no" leaves it empty. Both end
    // in the same failure below, with or without a cause.
    std::optional<PlayerError> subscriptionError;
    bool canPlay = false;
    try {
        auto request = authorization.canPlayCatalogContentAsync();
        canPlay = co_await untilCancelledAsync(std::move(request), cancel);
    } catch (const utils::OperationCancelled &) {
        // A cancelled build is no subscription problem. Passed on, it reaches playFlowAsync and
        // the call counts as accepted; caught by the next handler, it would be answered with
        // "play_failed".
        throw;
    } catch (const std::exception &) {
        // Only stored here, since C++ allows no co_await in a handler and the hop to the main
        // thread has to come before the failure is raised.
        subscriptionError = asPlayerError(std::current_exception());
    }
    co_await hop;
    requireAlive(self);
    if (!canPlay) {
        throw PlayStepFailed{play_failure::kSubscriptionUnavailable,
                             QStringLiteral("The subscription cannot play catalogue music."),
                             subscriptionError};
    }
}

// The first song: the first id the catalogue can play. An unknown or
// unplayable id in front does not make the whole list fail.
QCoro::Task<std::pair<platform::Song, qsizetype>>
PlaybackFlows::firstPlayableSongAsync(QStringList playable, utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    auto &player = m_player;
    auto &catalog = m_services.catalog;
    MainThreadHop hop;
    // Asks for 25 ids at a time and stops at the first batch with a playable song. Sixty ids give
    // batches starting at 0, 25 and 50, the last one with ten ids.
    for (qsizetype start = 0; start < playable.size(); start += kCatalogBatch) {
        const QStringList batch = playable.mid(start, kCatalogBatch);
        QList<platform::Song> answered;
        std::optional<PlayerError> requestError;
        try {
            auto request = catalog.songsAsync(batch);
            answered = co_await untilCancelledAsync(std::move(request), cancel);
        } catch (const utils::OperationCancelled &) {
            throw;
        } catch (const std::exception &) {
            requestError = asPlayerError(std::current_exception());
        }
        co_await hop;
        requireAlive(self);
        // A failed request ends the search at once; only a batch that was answered without a
        // playable song leads on to the next.
        if (requestError) {
            throw PlayStepFailed{play_failure::kCatalogRequestFailed,
                                 QStringLiteral("The catalogue could not be reached."),
                                 requestError};
        }
        const auto byId = songsById(answered);
        // Walks the requested ids, not the answered songs, so the caller's order decides which
        // song comes first.
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const auto it = byId.constFind(batch.at(i));
            if (it != byId.cend() && player.canPlay(*it)) {
                // The position in the whole list: the fourth id of the second batch is 25 + 3 =
                // 28.
                std::pair<platform::Song, qsizetype> found{*it, start + i};
                co_return found;
            }
        }
    }
    throw PlayStepFailed{play_failure::kNoPlayableSong,
                         QStringLiteral("None of the songs can be played."), std::nullopt};
}

// Stops the player and waits until it reports stopped: at most 20 reads
// 0.1 s apart, then always 0.5 s more; the build goes on either way.
QCoro::Task<void> PlaybackFlows::stopForBuildAsync(QUuid generation,
                                                   utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    auto &player = m_player;
    auto &scheduler = m_scheduler;
    // A stale build must not reach stop(), or it would silence the music a newer play has started.
    requireCurrentBuild(self, generation);
    player.stop();
    // A player that never reports stopped costs 20 x 100 ms of polling plus the final 500 ms, so
    // the build goes on after 2.5 s. The generation is checked before each read, so a replaced
    // build leaves the loop early.
    for (int checks = 1;; ++checks) {
        requireCurrentBuild(self, generation);
        if (player.state().status == PlaybackStatus::Stopped) {
            co_await sleepAsync(scheduler, kAfterStopMs, cancel);
            break;
        }
        co_await sleepAsync(scheduler, kStopPollMs, cancel);
        if (checks == kStopPollLimit) {
            co_await sleepAsync(scheduler, kAfterStopMs, cancel);
            break;
        }
    }
}

// Makes `first` the whole queue and starts (or prepares) it, with one retry
// half a second later whatever the first failure was.
QCoro::Task<void> PlaybackFlows::startFirstSongAsync(platform::Song first, QUuid generation,
                                                     bool shouldPlay,
                                                     utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    auto &player = m_player;
    auto &scheduler = m_scheduler;
    requireCurrentBuild(self, generation);
    // This replaces the old queue with a single song; the tail build appends the others later.
    player.setQueue({first});
    co_await sleepAsync(scheduler, kAfterFirstSongMs, cancel);

    std::optional<PlayerError> startError;
    // The second attempt comes 500 ms after the first one failed. A cancellation is not retried
    // but leaves the loop at once.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (attempt == 2) {
            co_await sleepAsync(scheduler, kStartRetryMs, cancel);
        }
        requireAlive(self);
        try {
            co_await startPlaybackForBuildAsync(generation, shouldPlay, cancel);
            // Clears the error of a failed first attempt, which would otherwise turn a successful
            // retry into a failure below.
            startError.reset();
            break;
        } catch (const utils::OperationCancelled &) {
            throw;
        } catch (const std::exception &) {
            startError = asPlayerError(std::current_exception());
        }
        qCDebug(lcFlows) << "start attempt" << attempt << "failed:" << startError->what();
    }
    requireAlive(self);
    if (startError) {
        // Reports the error of the last attempt; that of the first appears only in the log.
        throw PlayStepFailed{play_failure::kStartFailed, startError->description(), startError};
    }
}

// The songs after the first join the queue's tail, after a pause that lets
// the first one settle; with none left the build ends here.
QCoro::Task<void> PlaybackFlows::buildTailAfterStartAsync(QStringList remaining, QUuid generation,
                                                          utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    auto &scheduler = m_scheduler;
    if (remaining.isEmpty()) {
        m_bookkeeping.finishQueueBuild(generation);
        co_return;
    }
    // When the bookkeeping does not take this generation, the tail is dropped and the songs
    // already queued stay as they are.
    if (!m_bookkeeping.markQueueBuilding(generation)) {
        co_return;
    }
    // Lasts 2 s, or less when the bookkeeping's hurry signal comes first.
    co_await sleepUnlessHurriedAsync(scheduler, kBeforeTailMs, cancel,
                                     m_bookkeeping.queueBuildHurry());
    requireAlive(self);
    co_await tailBuildAsync(std::move(remaining), generation, cancel);
}

QCoro::Task<void> PlaybackFlows::startPlaybackForBuildAsync(QUuid generation, bool shouldPlay,
                                                            utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    auto &player = m_player;
    MainThreadHop hop;
    co_await hop;
    // Last look at the generation before the player is told to start, needed because the hop and
    // the caller's delays leave room for a newer play.
    if (!self || !self->m_bookkeeping.isBuildCurrent(generation)) {
        throw cancellationError();
    }
    // Without shouldPlay the song is only prepared, and the play still counts as started.
    if (shouldPlay) {
        auto call = player.playAsync();
        co_await untilCancelledAsync(std::move(call), cancel);
    } else {
        auto call = player.prepareToPlayAsync();
        co_await untilCancelledAsync(std::move(call), cancel);
    }
    co_await hop;
}

// Gives false for a player error, so that the caller can choose to retry, while a cancellation
// goes through as an exception. It does not look at the owner after its wait, so callers must do
// that before they use a member.
QCoro::Task<bool> PlaybackFlows::insertForBuildAsync(platform::Song song,
                                                     utils::CancellationToken cancel) {
    auto &player = m_player;
    bool inserted = false;
    try {
        auto call = player.insertAtTailAsync(std::move(song));
        co_await untilCancelledAsync(std::move(call), cancel);
        inserted = true;
    } catch (const utils::OperationCancelled &) {
        throw;
    } catch (const std::exception &error) {
        qCDebug(lcFlows) << "tail insert failed:" << error.what();
    }
    MainThreadHop hop;
    co_await hop;
    co_return inserted;
}

QCoro::Task<void> PlaybackFlows::tailBuildAsync(QStringList remaining, QUuid generation,
                                                utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    auto &scheduler = m_scheduler;
    auto &catalog = m_services.catalog;
    const platform::MusicPlayer &player = m_player;
    // Two guards: alive() follows a wait and only protects access to the owner, check() also ends
    // a build that a newer call has replaced.
    const auto alive = [&self]() {
        if (!self) {
            throw FlowSuperseded{};
        }
    };
    const auto check = [&self, generation]() {
        if (!self || !self->m_bookkeeping.isBuildCurrent(generation)) {
            throw FlowSuperseded{};
        }
    };
    MainThreadHop hop;
    for (qsizetype start = 0; start < remaining.size(); start += kCatalogBatch) {
        co_await hop;
        check();
        const QStringList batch = remaining.mid(start, kCatalogBatch);
        QList<platform::Song> answered;
        bool answeredOk = true;
        try {
            auto request = catalog.songsAsync(batch);
            answered = co_await untilCancelledAsync(std::move(request), cancel);
        } catch (const utils::OperationCancelled &) {
            throw;
        } catch (const std::exception &error) {
            qCDebug(lcFlows) << "tail batch request failed:" << error.what();
            answeredOk = false;
        }
        co_await hop;
        alive();
        // A failed batch ends the tail without an error, as the call was answered long ago. The
        // songs appended so far stay in the queue.
        if (!answeredOk) {
            self->m_bookkeeping.finishQueueBuild(generation);
            co_return;
        }
        const QList<platform::Song> songs = playableSongs(batch, songsById(answered), player);
        for (const platform::Song &song : songs) {
            co_await hop;
            check();
            auto &bookkeeping = self->m_bookkeeping;
            if (const auto pauseUntil = bookkeeping.queueBuildPauseUntilMs) {
                // The pause is a moment on the scheduler's monotonic clock, not a length: with a
                // pause until 12000 and the clock at 11200 the build waits 800 ms. A moment
                // already past gives no wait.
                const qint64 wait = *pauseUntil - scheduler.monotonicMs();
                if (wait > 0) {
                    co_await sleepUnlessHurriedAsync(scheduler, wait, cancel,
                                                     bookkeeping.queueBuildHurry());
                    alive();
                }
                // No check between the pause and the insertion: a song that
                // waited is appended, and the next song's check ends a
                // stale build.
                if (self->m_bookkeeping.isBuildCurrent(generation)) {
                    // Only the current build clears the pause; a stale one would take away a pause
                    // meant for its successor.
                    self->m_bookkeeping.queueBuildPauseUntilMs.reset();
                }
            }
            bool inserted = co_await insertForBuildAsync(song, cancel);
            alive();
            // One retry after 500 ms, and only while the build is current. If that fails too, the
            // song is left out and the next one follows without the usual gap.
            if (!inserted) {
                co_await sleepAsync(scheduler, kInsertRetryMs, cancel);
                check();
                inserted = co_await insertForBuildAsync(song, cancel);
                alive();
            }
            // The 1.5 s gap follows a real insertion only, and a hurried build cuts it short.
            if (inserted) {
                co_await sleepUnlessHurriedAsync(scheduler, kBetweenInsertsMs, cancel,
                                                 self->m_bookkeeping.queueBuildHurry());
                alive();
            }
        }
    }
    co_await hop;
    alive();
    self->m_bookkeeping.finishQueueBuild(generation);
}

// ---- cancellation ---------------------------------------------------------

void PlaybackFlows::cancelPlaybackOperation(const std::optional<QString> &operationId,
                                            AnswerFn answer) {
    // A missing id, no running operation or a different id all leave the current build alone, so a
    // late cancellation cannot stop a newer play.
    if (!operationId || !m_bookkeeping.queuePlaybackOperationId ||
        *m_bookkeeping.queuePlaybackOperationId != *operationId) {
        answer(toolkit::Value(nullptr));
        return;
    }
    auto handle = m_bookkeeping.cancelOperation();
    if (handle) {
        // Ends the wait the build is in, so it need not sleep to the end of its delay before it
        // stops.
        handle->cancellation.cancel();
    }
    utils::spawn(waitForCancelledPlaybackAsync(std::move(handle), std::move(answer)));
}

QCoro::Task<void>
PlaybackFlows::waitForCancelledPlaybackAsync(std::shared_ptr<PlaybackTaskHandle> handle,
                                             AnswerFn answer) {
    // Without a handle there is no build to wait for. This coroutine uses no member of the flows,
    // only its own parameters, so it can finish after they are gone.
    if (handle) {
        co_await handle->ended.waitAsync();
    }
    MainThreadHop hop;
    co_await hop;
    answer(toolkit::Value(nullptr));
}

} // namespace lirva::host::music
