#include "host/music/playback_flows.h"

#include "host/music/main_thread.h"
#include "host/music/player_readings.h"
#include "host/platform/player_error.h"
#include "utils/spawn.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace lirva::host::music {

namespace {
Q_LOGGING_CATEGORY(lcFlows, "lirva.host.music")

using platform::PlaybackStatus;
using platform::PlayerError;

// Ends a flow without touching the player or the bookkeeping again: a
// newer call owns them now, or the host is going away.
struct FlowSuperseded {};

toolkit::Value toValue(const QStringList &list) {
    toolkit::Value value = toolkit::Value::array();
    for (const QString &text : list) {
        value.push_back(toolkit::toStdString(text));
    }
    return value;
}

QStringList withoutEmpty(const QStringList &ids) {
    QStringList kept;
    for (const QString &id : ids) {
        if (!id.isEmpty()) {
            kept << id;
        }
    }
    return kept;
}

PlayerError cancellationError() {
    return {QStringLiteral("NSCocoaErrorDomain"), 3072,
            QStringLiteral("The operation was cancelled.")};
}

PlayerError timeoutError() {
    return {QString::fromLatin1(platform::error_domain::kPlayback), 1,
            QStringLiteral("Timed out waiting for the playback queue to start.")};
}

PlayerError asPlayerError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const PlayerError &failure) {
        return failure;
    } catch (const utils::OperationCancelled &) {
        return cancellationError();
    } catch (const std::exception &failure) {
        return {QString::fromLatin1(platform::error_domain::kPlayback), 0,
                QString::fromUtf8(failure.what())};
    } catch (...) {
        return {QString::fromLatin1(platform::error_domain::kPlayback), 0,
                QStringLiteral("Unknown failure.")};
    }
}

bool isRecoverable(const PlayerError &error) {
    return error.domain() == QLatin1String(platform::error_domain::kPlayer) && error.code() == 1;
}

} // namespace

PlaybackFlows::PlaybackFlows(platform::MusicPlayer &player, MusicServices services,
                             QueueBookkeeping &bookkeeping, utils::Scheduler &scheduler,
                             const platform::BundleInfo &bundleInfo, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_services(services)
    , m_bookkeeping(bookkeeping)
    , m_scheduler(scheduler)
    , m_bundleInfo(bundleInfo) {}

QCoro::Task<void> PlaybackFlows::sleepAsync(qint64 ms, utils::CancellationToken cancel) {
    cancel.throwIfCancelled();
    utils::SharedCompletion<bool> done;
    auto &scheduler = m_scheduler;
    const auto timer = scheduler.schedule(ms, nullptr, [done]() mutable { done.complete(true); });
    cancel.onCancel(nullptr, [done, timer, &scheduler]() mutable {
        scheduler.cancel(timer);
        done.fail(std::make_exception_ptr(utils::OperationCancelled()));
    });
    co_await done.waitAsync();
    MainThreadHop hop;
    co_await hop;
}

// ---- play -----------------------------------------------------------------

void PlaybackFlows::play(QStringList ids, bool shouldPlay, std::optional<QString> operationId) {
    const QUuid generation = m_bookkeeping.beginQueueGeneration();
    m_bookkeeping.queuePlaybackOperationId = std::move(operationId);
    auto handle = std::make_shared<PlaybackTaskHandle>();
    // The earlier handle is dropped, not cancelled: its generation is stale
    // now and it stops at its next check.
    m_bookkeeping.queuePlaybackTask = handle;
    // The build starts on the next turn, after the caller has answered.
    QPointer<PlaybackFlows> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, ids = std::move(ids), shouldPlay, generation, handle]() {
            if (self) {
                utils::spawn(self->playFlowAsync(ids, shouldPlay, generation, handle));
            } else {
                handle->ended.complete(true);
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> PlaybackFlows::playFlowAsync(QStringList ids, bool shouldPlay, QUuid generation,
                                               std::shared_ptr<PlaybackTaskHandle> handle) {
    QPointer<PlaybackFlows> self(this);
    try {
        co_await playUrisAsync(std::move(ids), shouldPlay, generation,
                               handle->cancellation.token());
    } catch (const FlowSuperseded &) {
        // Stale or cancelled: the bookkeeping belongs to someone else.
    } catch (const std::exception &error) {
        qCDebug(lcFlows) << "play flow ended:" << error.what();
        if (self) {
            self->m_bookkeeping.finishQueueBuild(generation);
        }
    }
    handle->ended.complete(true);
}

QCoro::Task<void> PlaybackFlows::playUrisAsync(QStringList ids, bool shouldPlay, QUuid generation,
                                               utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    const auto check = [&self, generation]() {
        if (!self || !self->m_bookkeeping.isBuildCurrent(generation)) {
            throw FlowSuperseded{};
        }
    };
    const auto finish = [&self, generation]() {
        if (self) {
            self->m_bookkeeping.finishQueueBuild(generation);
        }
    };
    MainThreadHop hop;
    co_await hop;
    check();

    const QStringList playable = withoutEmpty(ids);
    if (playable.isEmpty()) {
        finish();
        co_return;
    }

    auto &authorization = m_services.authorization;
    if (authorization.status() != platform::AuthorizationStatus::Authorized) {
        if (!m_bundleInfo.hasNonEmptyText(
                QString::fromLatin1(platform::kMusicUsageDescriptionKey))) {
            finish();
            co_return;
        }
        const auto status = co_await authorization.requestAsync();
        co_await hop;
        if (status != platform::AuthorizationStatus::Authorized) {
            finish();
            co_return;
        }
    }
    bool canPlay = false;
    try {
        canPlay = co_await authorization.canPlayCatalogContentAsync();
    } catch (const std::exception &) {
        canPlay = false;
    }
    co_await hop;
    if (!self || !canPlay) {
        finish();
        co_return;
    }

    std::optional<platform::Song> first;
    try {
        auto &catalog = m_services.catalog;
        const QStringList firstId{playable.first()};
        const auto songs = co_await catalog.songsAsync(firstId);
        if (!songs.isEmpty()) {
            first = songs.first();
        }
    } catch (const std::exception &) {
        first.reset();
    }
    co_await hop;
    if (!first || !first->hasPlayParameters) {
        finish();
        co_return;
    }

    check();
    m_player.stop();

    for (int checks = 1;; ++checks) {
        check();
        if (m_player.state().status == PlaybackStatus::Stopped) {
            co_await sleepAsync(kAfterStopMs, cancel);
            break;
        }
        co_await sleepAsync(kStopPollMs, cancel);
        if (checks == kStopPollLimit) {
            co_await sleepAsync(kAfterStopMs, cancel);
            break;
        }
    }

    check();
    m_player.setQueue({*first});
    co_await sleepAsync(kAfterFirstSongMs, cancel);

    bool started = false;
    try {
        co_await startPlaybackForBuildAsync(generation, shouldPlay);
        started = true;
    } catch (const PlayerError &error) {
        qCDebug(lcFlows) << "start failed, retrying:" << error.what();
    }
    if (!started) {
        co_await sleepAsync(kStartRetryMs, cancel);
        try {
            co_await startPlaybackForBuildAsync(generation, shouldPlay);
            started = true;
        } catch (const PlayerError &error) {
            qCDebug(lcFlows) << "start failed again:" << error.what();
        }
        if (!started) {
            finish();
            co_return;
        }
    }

    const QStringList remaining = playable.mid(1);
    if (remaining.isEmpty()) {
        finish();
        co_return;
    }
    if (!self || !m_bookkeeping.markQueueBuilding(generation)) {
        co_return;
    }
    co_await sleepAsync(kBeforeTailMs, cancel);
    co_await tailBuildAsync(remaining, generation, cancel);
}

QCoro::Task<void> PlaybackFlows::startPlaybackForBuildAsync(QUuid generation, bool shouldPlay) {
    MainThreadHop hop;
    co_await hop;
    if (!m_bookkeeping.isBuildCurrent(generation)) {
        throw cancellationError();
    }
    auto &player = m_player;
    if (shouldPlay) {
        co_await player.playAsync();
    } else {
        co_await player.prepareToPlayAsync();
    }
    co_await hop;
}

QCoro::Task<void> PlaybackFlows::tailBuildAsync(QStringList remaining, QUuid generation,
                                                utils::CancellationToken cancel) {
    QPointer<PlaybackFlows> self(this);
    const auto check = [&self, generation]() {
        if (!self || !self->m_bookkeeping.isBuildCurrent(generation)) {
            throw FlowSuperseded{};
        }
    };
    MainThreadHop hop;
    auto &catalog = m_services.catalog;
    auto &player = m_player;
    for (qsizetype start = 0; start < remaining.size(); start += kCatalogBatch) {
        co_await hop;
        check();
        const QStringList batch = remaining.mid(start, kCatalogBatch);
        QList<platform::Song> answered;
        bool answeredOk = true;
        try {
            answered = co_await catalog.songsAsync(batch);
        } catch (const std::exception &error) {
            qCDebug(lcFlows) << "tail batch request failed:" << error.what();
            answeredOk = false;
        }
        co_await hop;
        if (!answeredOk) {
            if (self) {
                m_bookkeeping.finishQueueBuild(generation);
            }
            co_return;
        }
        QHash<QString, platform::Song> byId;
        for (const auto &song : answered) {
            byId.insert(song.id, song);
        }
        for (const QString &id : batch) {
            const auto it = byId.constFind(id);
            if (it == byId.cend() || !it->hasPlayParameters) {
                continue;
            }
            const platform::Song song = *it;
            co_await hop;
            check();
            if (const auto pauseUntil = m_bookkeeping.queueBuildPauseUntilMs) {
                const qint64 wait = *pauseUntil - m_scheduler.monotonicMs();
                if (wait > 0) {
                    co_await sleepAsync(wait, cancel);
                }
                if (!self) {
                    throw FlowSuperseded{};
                }
                if (m_bookkeeping.isBuildCurrent(generation)) {
                    m_bookkeeping.queueBuildPauseUntilMs.reset();
                }
            }
            bool inserted = false;
            try {
                co_await player.insertAtTailAsync(song);
                inserted = true;
            } catch (const PlayerError &error) {
                qCDebug(lcFlows) << "insert failed, retrying:" << error.what();
            }
            if (!inserted) {
                co_await sleepAsync(kInsertRetryMs, cancel);
                check();
                try {
                    co_await player.insertAtTailAsync(song);
                    inserted = true;
                } catch (const PlayerError &error) {
                    qCDebug(lcFlows) << "insert failed, skipping the song:" << error.what();
                }
            }
            if (inserted) {
                co_await sleepAsync(kBetweenInsertsMs, cancel);
            }
        }
    }
    co_await hop;
    if (self) {
        m_bookkeeping.finishQueueBuild(generation);
    }
}

// ---- cancellation ---------------------------------------------------------

void PlaybackFlows::cancelPlaybackOperation(const std::optional<QString> &operationId,
                                            AnswerFn answer) {
    if (!operationId || !m_bookkeeping.queuePlaybackOperationId ||
        *m_bookkeeping.queuePlaybackOperationId != *operationId) {
        answer(toolkit::Value(nullptr));
        return;
    }
    auto handle = m_bookkeeping.cancelOperation();
    if (handle) {
        handle->cancellation.cancel();
    }
    utils::spawn(waitForCancelledPlaybackAsync(std::move(handle), std::move(answer)));
}

QCoro::Task<void>
PlaybackFlows::waitForCancelledPlaybackAsync(std::shared_ptr<PlaybackTaskHandle> handle,
                                             AnswerFn answer) {
    if (handle) {
        co_await handle->ended.waitAsync();
    }
    MainThreadHop hop;
    co_await hop;
    answer(toolkit::Value(nullptr));
}

// ---- addPlay --------------------------------------------------------------

void PlaybackFlows::addPlay(QStringList ids, bool shouldPlay, AnswerFn answer) {
    utils::spawn(addPlayAsync(std::move(ids), shouldPlay, std::move(answer)));
}

QCoro::Task<void> PlaybackFlows::addPlayAsync(QStringList ids, bool shouldPlay, AnswerFn answer) {
    QPointer<PlaybackFlows> self(this);
    QStringList accepted;
    QStringList processed;
    const auto answerLists = [&answer, &accepted, &processed]() {
        answer(toolkit::Value{{"acceptedIds", toValue(accepted)},
                              {"processedIds", toValue(processed)}});
    };
    const QStringList requested = withoutEmpty(ids);
    if (requested.isEmpty()) {
        answerLists();
        co_return;
    }
    const QUuid appendToken = QUuid::createUuid();
    const std::optional<QUuid> projection = m_bookkeeping.queueProjectionId;
    const qint64 deadline = m_scheduler.monotonicMs() + kAppendAdmissionMs;
    const utils::CancellationToken never;

    for (;;) {
        if (!self) {
            answerLists();
            co_return;
        }
        const auto admission = m_bookkeeping.tryBeginAppend(projection, appendToken);
        if (admission == QueueBookkeeping::AppendAdmission::Began) {
            break;
        }
        if (admission != QueueBookkeeping::AppendAdmission::BuildRunning ||
            m_scheduler.monotonicMs() >= deadline) {
            answerLists();
            co_return;
        }
        co_await sleepAsync(kAppendAdmissionPollMs, never);
    }

    const PlaybackStatus statusAtStart = m_player.state().status;
    co_await sleepAsync(kAppendSettleMs, never);
    const auto isCurrent = [&self, appendToken]() {
        return self && self->m_bookkeeping.isAppendCurrent(appendToken);
    };
    if (!isCurrent()) {
        answerLists();
        co_return;
    }
    co_await restorePlaybackForAppendAsync(shouldPlay, appendToken);

    auto &catalog = m_services.catalog;
    auto &player = m_player;
    MainThreadHop hop;
    bool finished = true;
    for (qsizetype start = 0; start < requested.size() && finished; start += kCatalogBatch) {
        const QStringList batch = requested.mid(start, kCatalogBatch);
        QList<platform::Song> answered;
        try {
            answered = co_await catalog.songsAsync(batch);
        } catch (const std::exception &error) {
            qCDebug(lcFlows) << "addPlay error:" << error.what();
            break;
        }
        co_await hop;
        QHash<QString, platform::Song> byId;
        for (const auto &song : answered) {
            byId.insert(song.id, song);
        }
        for (const QString &id : batch) {
            if (!isCurrent()) {
                finished = false;
                break;
            }
            if (const auto pauseUntil = m_bookkeeping.queueBuildPauseUntilMs) {
                const qint64 wait = *pauseUntil - m_scheduler.monotonicMs();
                if (wait > 0) {
                    co_await sleepAsync(wait, never);
                }
                if (!isCurrent()) {
                    finished = false;
                    break;
                }
                m_bookkeeping.clearAppendPause(appendToken);
            }
            const auto it = byId.constFind(id);
            if (it == byId.cend() || !it->hasPlayParameters) {
                processed << id;
                continue;
            }
            bool inserted = true;
            try {
                co_await player.insertAtTailAsync(*it);
            } catch (const std::exception &error) {
                qCDebug(lcFlows) << "addPlay: insert failed for" << id << ":" << error.what();
                inserted = false;
            }
            co_await hop;
            if (!inserted) {
                start = requested.size();
                break;
            }
            accepted << id;
            processed << id;
            if (!self) {
                finished = false;
                break;
            }
            co_await restorePlaybackForAppendAsync(shouldPlay, appendToken);
            if (accepted.size() < requested.size()) {
                co_await sleepAsync(kBetweenInsertsMs, never);
            }
        }
    }
    if (finished && self) {
        co_await finishAppendAsync(appendToken, shouldPlay, statusAtStart);
    }
    answerLists();
}

QCoro::Task<void> PlaybackFlows::restorePlaybackForAppendAsync(bool shouldPlay, QUuid appendToken) {
    if (!shouldPlay || !m_bookkeeping.isAppendCurrent(appendToken) ||
        m_player.state().status == PlaybackStatus::Playing) {
        co_return;
    }
    auto &player = m_player;
    try {
        co_await player.playAsync();
    } catch (const std::exception &error) {
        qCDebug(lcFlows) << "addPlay: playback restoration failed:" << error.what();
    }
    MainThreadHop hop;
    co_await hop;
}

QCoro::Task<void> PlaybackFlows::finishAppendAsync(QUuid appendToken, bool shouldPlay,
                                                   PlaybackStatus statusAtStart) {
    QPointer<PlaybackFlows> self(this);
    if (!m_bookkeeping.isAppendCurrent(appendToken)) {
        co_return;
    }
    const PlaybackStatus now = m_player.state().status;
    if (shouldPlay) {
        if (now != PlaybackStatus::Playing) {
            co_await restorePlaybackForAppendAsync(true, appendToken);
        }
    } else if (statusAtStart == PlaybackStatus::Paused && now == PlaybackStatus::Stopped) {
        auto &player = m_player;
        try {
            co_await player.prepareToPlayAsync();
            MainThreadHop hop;
            co_await hop;
            if (self) {
                self->m_player.pause();
            }
        } catch (const std::exception &error) {
            qCDebug(lcFlows) << "addPlay: playback restoration failed:" << error.what();
        }
    }
    if (!self) {
        co_return;
    }
    co_await sleepAsync(kAppendEndMs, utils::CancellationToken());
    if (self) {
        m_bookkeeping.endAppend(appendToken);
    }
}

// ---- resume, forward, previous, goTo -------------------------------------

void PlaybackFlows::resume(AnswerFn answer) {
    const QUuid resumeToken = QUuid::createUuid();
    m_bookkeeping.playbackResumeId = resumeToken;
    utils::spawn(resumeAsync(resumeToken, m_bookkeeping.queueProjectionId, std::move(answer)));
}

QCoro::Task<void> PlaybackFlows::resumeAsync(QUuid resumeToken, std::optional<QUuid> projection,
                                             AnswerFn answer) {
    QPointer<PlaybackFlows> self(this);
    std::exception_ptr failure;
    try {
        co_await resumePlaybackAsync(resumeToken, projection);
    } catch (...) {
        failure = std::current_exception();
    }
    MainThreadHop hop;
    co_await hop;
    if (!failure) {
        answer(toolkit::Value(nullptr));
    } else if (self) {
        answer(self->resumeFailure(failure));
    } else {
        answer(toolkit::MethodError{QStringLiteral("resume_failed"),
                                    asPlayerError(failure).description(), nullptr});
    }
}

QCoro::Task<void> PlaybackFlows::resumePlaybackAsync(QUuid resumeToken,
                                                     std::optional<QUuid> projection) {
    QPointer<PlaybackFlows> self(this);
    const utils::CancellationToken never;
    const auto check = [&self, resumeToken, &projection]() {
        if (!self || !self->m_bookkeeping.isResumeCurrent(resumeToken, projection)) {
            throw cancellationError();
        }
    };
    check();
    if (m_bookkeeping.isQueueStarting()) {
        for (int polls = 1;; ++polls) {
            co_await sleepAsync(kResumePollMs, never);
            check();
            if (!m_bookkeeping.isQueueStarting()) {
                break;
            }
            if (polls == kResumePollLimit) {
                throw timeoutError();
            }
        }
    }
    auto &player = m_player;
    MainThreadHop hop;
    std::optional<PlayerError> started;
    try {
        check();
        const auto entries = player.entries();
        if (!entries.isEmpty() && !player.currentEntry()) {
            player.setCurrentEntry(entries.first().id);
            co_await player.prepareToPlayAsync();
            co_await hop;
            check();
        }
        co_await player.playAsync();
        co_return;
    } catch (const PlayerError &error) {
        started = error;
    }
    co_await hop;
    if (!self || !isRecoverable(*started) || player.entries().isEmpty()) {
        throw *started;
    }
    check();
    co_await sleepAsync(kResumeRecoveryMs, never);
    check();
    if (player.entries().isEmpty()) {
        throw *started;
    }
    check();
    if (!player.currentEntry()) {
        player.setCurrentEntry(player.entries().first().id);
    }
    co_await player.prepareToPlayAsync();
    co_await hop;
    check();
    co_await player.playAsync();
}

toolkit::MethodError PlaybackFlows::resumeFailure(const std::exception_ptr &error) const {
    const PlayerError failure = asPlayerError(error);
    toolkit::Value details = toolkit::Value::object();
    details["nativeDomain"] = toolkit::toStdString(failure.domain());
    details["nativeCode"] = failure.code();
    details["nativeDescription"] = toolkit::toStdString(failure.description());
    details["nativeFailureReason"] = toolkit::toStdString(failure.failureReason());
    details["queueCount"] = m_player.entries().size();
    details["hasCurrentEntry"] = m_player.currentEntry().has_value();
    details["queueStarting"] = m_bookkeeping.isQueueStarting();
    details["playbackState"] = toolkit::toStdString(playbackStateName(m_player.state().status));
    return {QStringLiteral("resume_failed"), failure.description(), details};
}

void PlaybackFlows::forward(AnswerFn answer) {
    utils::spawn(forwardAsync(std::move(answer)));
}

QCoro::Task<void> PlaybackFlows::forwardAsync(AnswerFn answer) {
    QPointer<PlaybackFlows> self(this);
    auto &player = m_player;
    MainThreadHop hop;
    const PlaybackStatus before = knownStatus(player.state().status);
    try {
        co_await player.skipToNextEntryAsync();
    } catch (const std::exception &error) {
        qCDebug(lcFlows) << "forward: skip failed:" << error.what();
    }
    co_await hop;
    if (self) {
        const PlaybackStatus after = knownStatus(player.state().status);
        if (before == PlaybackStatus::Stopped ||
            (before == PlaybackStatus::Playing && after == PlaybackStatus::Stopped)) {
            try {
                co_await player.playAsync();
            } catch (const std::exception &error) {
                qCDebug(lcFlows) << "forward: restart failed:" << error.what();
            }
            co_await hop;
        }
    }
    answer(toolkit::Value(nullptr));
}

void PlaybackFlows::previous() {
    utils::spawn(previousAsync());
}

QCoro::Task<void> PlaybackFlows::previousAsync() {
    auto &player = m_player;
    try {
        co_await player.skipToPreviousEntryAsync();
    } catch (const std::exception &error) {
        qCDebug(lcFlows) << "previous: skip failed:" << error.what();
    }
}

void PlaybackFlows::goTo(double moveIndex) {
    if (!std::isfinite(moveIndex)) {
        return;
    }
    // More steps than the queue has entries change nothing further, and an
    // unbounded count would keep the player busy for ever.
    const auto limit = static_cast<double>(m_player.entries().size());
    const double bounded = std::clamp(std::trunc(moveIndex), -limit, limit);
    const auto steps = static_cast<qint64>(bounded);
    if (steps == 0) {
        return;
    }
    utils::spawn(goToAsync(steps));
}

QCoro::Task<void> PlaybackFlows::goToAsync(qint64 steps) {
    QPointer<PlaybackFlows> self(this);
    auto &player = m_player;
    MainThreadHop hop;
    const qint64 count = steps > 0 ? steps : -steps;
    try {
        for (qint64 step = 0; step < count && self; ++step) {
            if (steps > 0) {
                co_await player.skipToNextEntryAsync();
            } else {
                co_await player.skipToPreviousEntryAsync();
            }
            co_await hop;
        }
    } catch (const std::exception &error) {
        qCDebug(lcFlows) << "goTo: step failed:" << error.what();
    }
}

// ---- library --------------------------------------------------------------

void PlaybackFlows::librarySongs(bool withDetails, AnswerFn answer) {
    utils::spawn(librarySongsAsync(withDetails, std::move(answer)));
}

QCoro::Task<void> PlaybackFlows::librarySongsAsync(bool withDetails, AnswerFn answer) {
    auto &library = m_services.library;
    toolkit::Value list = toolkit::Value::array();
    try {
        const auto songs = co_await library.songsAsync(kLibraryLimit);
        for (const auto &song : songs) {
            toolkit::Value item = toolkit::Value::object();
            item["id"] = toolkit::toStdString(song.id);
            if (withDetails) {
                item["title"] = toolkit::toStdString(song.title);
                item["artist"] = toolkit::toStdString(song.artistName);
                item["albumTitle"] = toolkit::toStdString(song.albumTitle.value_or(QString()));
            }
            item["isCloudItem"] = "True";
            list.push_back(std::move(item));
        }
    } catch (const std::exception &error) {
        qCDebug(lcFlows) << "library request failed:" << error.what();
        list = toolkit::Value::array();
    }
    MainThreadHop hop;
    co_await hop;
    answer(list);
}

} // namespace lirva::host::music
