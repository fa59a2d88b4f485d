// "resume", "forward", "previous", "goTo" and the library listings: the
// operations that act on whatever queue the player already holds.

#include "host/music/main_thread.h"
#include "host/music/playback_flows.h"
#include "host/music/playback_flows_steps.h"
#include "host/music/player_readings.h"
#include "utils/spawn.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace lirva::host::music {

namespace {
Q_LOGGING_CATEGORY(lcTransport, "lirva.host.music.transport")

using namespace flow_steps;
using platform::PlaybackStatus;
using platform::PlayerError;

PlayerError timeoutError() {
    return {QString::fromLatin1(platform::error_domain::kPlayback), 1,
            QStringLiteral("Timed out waiting for the playback queue to start.")};
}

bool isRecoverable(const PlayerError &error) {
    return error.domain() == QLatin1String(platform::error_domain::kPlayer) && error.code() == 1;
}

} // namespace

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
    auto &player = m_player;
    auto &scheduler = m_scheduler;
    // Nothing cancels a resume: it gives up through its tokens only, and its
    // waits end when the flows go.
    const auto untilGone = endsWithOwner();
    const utils::CancellationToken gone = untilGone->token();
    // Fails with the platform's cancellation error once a newer call took
    // the resume token or replaced the queue.
    const auto check = [&self, resumeToken, &projection]() {
        if (!self || !self->m_bookkeeping.isResumeCurrent(resumeToken, projection)) {
            throw cancellationError();
        }
    };
    const auto queueStarting = [&self]() { return self && self->m_bookkeeping.isQueueStarting(); };
    check();
    if (queueStarting()) {
        for (int polls = 1;; ++polls) {
            co_await sleepOrWakeAsync(scheduler, kResumePollMs, gone);
            check();
            if (!queueStarting()) {
                break;
            }
            if (polls == kResumePollLimit) {
                throw timeoutError();
            }
        }
    }
    MainThreadHop hop;
    std::optional<PlayerError> started;
    try {
        check();
        const auto entries = player.entries();
        if (!entries.isEmpty() && !player.currentEntry()) {
            player.setCurrentEntry(entries.first().id);
            auto prepare = player.prepareToPlayAsync();
            co_await std::move(prepare);
            co_await hop;
            check();
        }
        auto play = player.playAsync();
        co_await std::move(play);
        co_return;
    } catch (const std::exception &) {
        started = asPlayerError(std::current_exception());
    }
    co_await hop;
    // One recovery, only for the player's transient failure and only while
    // the queue has something to play.
    if (!isRecoverable(*started) || player.entries().isEmpty()) {
        throw *started;
    }
    check();
    co_await sleepOrWakeAsync(scheduler, kResumeRecoveryMs, gone);
    check();
    if (player.entries().isEmpty()) {
        throw *started;
    }
    check();
    if (!player.currentEntry()) {
        player.setCurrentEntry(player.entries().first().id);
    }
    auto prepare = player.prepareToPlayAsync();
    co_await std::move(prepare);
    co_await hop;
    check();
    auto play = player.playAsync();
    co_await std::move(play);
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

// A queue is put in one song first and the rest later, paced: a skip made
// while the player is on the last song in so far would run off the queue's
// end, and the queue's own songs would follow the skip. The skip waits for
// the build's next song instead (hurrying the build), or for its end.
QCoro::Task<void> PlaybackFlows::waitForBuiltNextEntryAsync() {
    QPointer<PlaybackFlows> self(this);
    auto &scheduler = m_scheduler;
    const auto onLastBuiltEntry = [&self]() {
        if (!self || !self->m_bookkeeping.queueBuildId) {
            return false;
        }
        const auto current = self->m_player.currentEntry();
        const auto entries = self->m_player.entries();
        return current && !entries.isEmpty() && entries.last().id == current->id;
    };
    const auto untilGone = endsWithOwner();
    for (int polls = 0; polls < kBuiltEntryPollLimit && onLastBuiltEntry(); ++polls) {
        self->m_bookkeeping.hurryQueueBuild();
        co_await sleepOrWakeAsync(scheduler, kBuiltEntryPollMs, untilGone->token());
    }
}

QCoro::Task<void> PlaybackFlows::forwardAsync(AnswerFn answer) {
    QPointer<PlaybackFlows> self(this);
    auto &player = m_player;
    MainThreadHop hop;
    co_await waitForBuiltNextEntryAsync();
    if (!self) {
        // The flows went while the skip waited: the player is not theirs
        // to touch any more.
        answer(toolkit::Value(nullptr));
        co_return;
    }
    // The player's own statuses: one the host cannot name is neither
    // stopped nor playing, so it never restarts playback.
    const PlaybackStatus before = player.state().status;
    try {
        co_await player.skipToNextEntryAsync();
    } catch (const std::exception &error) {
        qCDebug(lcTransport) << "forward: skip failed:" << error.what();
    }
    co_await hop;
    if (self) {
        const PlaybackStatus after = player.state().status;
        if (before == PlaybackStatus::Stopped ||
            (before == PlaybackStatus::Playing && after == PlaybackStatus::Stopped)) {
            try {
                co_await player.playAsync();
            } catch (const std::exception &error) {
                qCDebug(lcTransport) << "forward: restart failed:" << error.what();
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
        qCDebug(lcTransport) << "previous: skip failed:" << error.what();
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
        qCDebug(lcTransport) << "goTo: step failed:" << error.what();
    }
}

// ---- library --------------------------------------------------------------

void PlaybackFlows::librarySongs(bool withDetails, AnswerFn answer) {
    utils::spawn(librarySongsAsync(withDetails, std::move(answer)));
}

QCoro::Task<void> PlaybackFlows::librarySongsAsync(bool withDetails, AnswerFn answer) {
    auto &library = m_services.library;
    toolkit::MethodResult result = toolkit::Value::array();
    try {
        auto request = library.songsAsync(kLibraryLimit);
        const auto songs = co_await std::move(request);
        toolkit::Value list = toolkit::Value::array();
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
        result = std::move(list);
    } catch (const std::exception &) {
        // An unreadable library is not an empty one: the caller must be able
        // to tell the two apart.
        const PlayerError failure = asPlayerError(std::current_exception());
        qCDebug(lcTransport) << "library request failed:" << failure.what();
        result = toolkit::MethodError{QStringLiteral("library_request_failed"),
                                      failure.description(), nativeDetails(failure)};
    }
    MainThreadHop hop;
    co_await hop;
    answer(result);
}

} // namespace lirva::host::music
