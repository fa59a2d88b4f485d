// "addPlay": appending to the queue while the music plays.

#include "host/music/main_thread.h"
#include "host/music/playback_flows.h"
#include "host/music/playback_flows_steps.h"
#include "toolkit/channels/music_methods.h"
#include "utils/spawn.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace lirva::host::music {

namespace {
// The append's failure lines: "addPlay error: …", "addPlay: insert failed
// for …: …" and "addPlay: playback restoration failed: …".
Q_LOGGING_CATEGORY(lcAppend, "lirva.host.music.append")

using namespace flow_steps;
using platform::PlaybackStatus;

} // namespace

// Returns at once. The outcome comes through `answer` alone, as two id lists: each way out of the
// coroutine sends them, and failures show only as ids that are missing.
void PlaybackFlows::addPlay(QStringList ids, bool shouldPlay, AnswerFn answer) {
    utils::spawn(addPlayAsync(std::move(ids), shouldPlay, std::move(answer)));
}

QCoro::Task<void> PlaybackFlows::addPlayAsync(QStringList ids, bool shouldPlay, AnswerFn answer) {
    QPointer<PlaybackFlows> self(this);
    // These outlive the flows; the bookkeeping is reached through `self`.
    auto &scheduler = m_scheduler;
    auto &catalog = m_services.catalog;
    auto &player = m_player;
    // `accepted` holds the ids that reached the queue, `processed` those plus the ones skipped as
    // unknown or unplayable. If A is unknown, B is inserted and C fails to insert, accepted is B
    // and processed is A and B.
    QStringList accepted;
    QStringList processed;
    const auto answerLists = [&answer, &accepted, &processed]() {
        answer(toolkit::Value{{toolkit::channels::music::kAcceptedIdsKey, toValue(accepted)},
                              {toolkit::channels::music::kProcessedIdsKey, toValue(processed)}});
    };
    const QStringList requested = withoutEmpty(ids);
    if (requested.isEmpty()) {
        answerLists();
        co_return;
    }
    const QUuid appendToken = QUuid::createUuid();
    // Taken once, before any wait, so every admission attempt below names the queue as it was when
    // the call came in.
    const std::optional<QUuid> projection = m_bookkeeping.queueProjectionId;
    // Leaves 3 s for a running build to finish, about 60 attempts at 50 ms. The deadline is looked
    // at after an attempt, so at least one is made.
    const qint64 deadline = scheduler.monotonicMs() + kAppendAdmissionMs;
    // Nothing cancels an append: it stops through its token only, and its
    // waits end when the flows go.
    const auto untilGone = endsWithOwner();
    // The token fires only while `untilGone` is held, so the source stays a local of this
    // coroutine until the end.
    const utils::CancellationToken gone = untilGone->token();

    for (;;) {
        if (!self) {
            answerLists();
            co_return;
        }
        const auto admission = self->m_bookkeeping.tryBeginAppend(projection, appendToken);
        if (admission == QueueBookkeeping::AppendAdmission::Began) {
            break;
        }
        // Only a running build is worth waiting for. Any other refusal is final and is answered
        // with two empty lists.
        if (admission != QueueBookkeeping::AppendAdmission::BuildRunning ||
            scheduler.monotonicMs() >= deadline) {
            answerLists();
            co_return;
        }
        co_await sleepOrWakeAsync(scheduler, kAppendAdmissionPollMs, gone);
    }

    // Read before the settling pause, so that finishAppendAsync can tell a queue that was paused
    // at the start from one that had stopped already.
    const PlaybackStatus statusAtStart = player.state().status;
    co_await sleepOrWakeAsync(scheduler, kAppendSettleMs, gone);
    const auto isCurrent = [&self, appendToken]() {
        return self && self->m_bookkeeping.isAppendCurrent(appendToken);
    };
    // The 2 s pause is long enough for another operation to take the token; nothing has been
    // inserted yet, so both lists are still empty.
    if (!isCurrent()) {
        answerLists();
        co_return;
    }
    co_await restorePlaybackForAppendAsync(shouldPlay, appendToken);

    MainThreadHop hop;
    // False once the token was lost: the append then answers at once,
    // without the settling of a finished append.
    bool finished = true;
    // Kept apart from `finished`: after a failed request or insertion the append still owns its
    // slot and has to go through finishAppendAsync to give it back.
    bool failed = false;
    for (qsizetype start = 0; start < requested.size() && finished && !failed;
         start += kCatalogBatch) {
        const QStringList batch = requested.mid(start, kCatalogBatch);
        QList<platform::Song> answered;
        try {
            auto request = catalog.songsAsync(batch);
            // This wait has no cancellation token. If the flows go meanwhile, the request runs to
            // its end and isCurrent() notices it before the first id is used.
            answered = co_await std::move(request);
        } catch (const std::exception &error) {
            qCInfo(lcAppend).noquote() << "addPlay error: " + QString::fromUtf8(error.what());
            // The handler only sets a flag, because the hop to the main thread cannot be awaited
            // inside it.
            failed = true;
        }
        co_await hop;
        if (failed) {
            break;
        }
        const auto byId = songsById(answered);
        for (const QString &id : batch) {
            // Checked for each id, since every insertion and pause before it gave other operations
            // a chance to take over.
            if (!isCurrent()) {
                finished = false;
                break;
            }
            if (const auto pauseUntil = self->m_bookkeeping.queueBuildPauseUntilMs) {
                const qint64 wait = *pauseUntil - scheduler.monotonicMs();
                if (wait > 0) {
                    co_await sleepOrWakeAsync(scheduler, wait, gone);
                }
                // Checked again after the pause, so an append that lost its token neither clears
                // the pause nor inserts a song.
                if (!isCurrent()) {
                    finished = false;
                    break;
                }
                self->m_bookkeeping.clearAppendPause(appendToken);
            }
            const auto it = byId.constFind(id);
            // Such an id counts as processed, and the loop goes on without an insertion or a gap.
            if (it == byId.cend() || !player.canPlay(*it)) {
                processed << id;
                continue;
            }
            bool inserted = true;
            try {
                auto call = player.insertAtTailAsync(*it);
                co_await std::move(call);
            } catch (const std::exception &error) {
                qCInfo(lcAppend).noquote()
                    << "addPlay: insert failed for " + id + ": " + QString::fromUtf8(error.what());
                inserted = false;
            }
            co_await hop;
            // The id that failed goes into neither list, and the ids after it are not tried.
            if (!inserted) {
                failed = true;
                break;
            }
            accepted << id;
            processed << id;
            if (!self) {
                finished = false;
                break;
            }
            // The player may have stopped while the song was added; when playing is wanted, it is
            // started again before the next one.
            co_await restorePlaybackForAppendAsync(shouldPlay, appendToken);
            // No gap is needed once everything is in: three ids that are all accepted give a gap
            // after the first and the second only.
            if (accepted.size() < requested.size()) {
                co_await sleepOrWakeAsync(scheduler, kBetweenInsertsMs, gone);
            }
        }
    }
    // Skipped when the token was lost, because the slot then belongs to someone else.
    if (finished && self) {
        co_await finishAppendAsync(appendToken, shouldPlay, statusAtStart);
    }
    answerLists();
}

// Starts the player only if playing is wanted, the append is current and the player is not playing
// already. It reads members before its first wait, so the owner must be alive when it is called.
// An error is logged and the append goes on.
QCoro::Task<void> PlaybackFlows::restorePlaybackForAppendAsync(bool shouldPlay, QUuid appendToken) {
    if (!shouldPlay || !m_bookkeeping.isAppendCurrent(appendToken) ||
        m_player.state().status == PlaybackStatus::Playing) {
        co_return;
    }
    auto &player = m_player;
    try {
        auto call = player.playAsync();
        co_await std::move(call);
    } catch (const std::exception &error) {
        qCInfo(lcAppend).noquote()
            << "addPlay: playback restoration failed: " + QString::fromUtf8(error.what());
    }
    MainThreadHop hop;
    co_await hop;
}

QCoro::Task<void> PlaybackFlows::finishAppendAsync(QUuid appendToken, bool shouldPlay,
                                                   PlaybackStatus statusAtStart) {
    QPointer<PlaybackFlows> self(this);
    auto &player = m_player;
    auto &scheduler = m_scheduler;
    if (!m_bookkeeping.isAppendCurrent(appendToken)) {
        co_return;
    }
    // Compared with the status from before the insertions: paused then and stopped now means that
    // the append itself cost the user the paused position.
    const PlaybackStatus now = player.state().status;
    if (shouldPlay) {
        if (now != PlaybackStatus::Playing) {
            co_await restorePlaybackForAppendAsync(true, appendToken);
        }
    } else if (statusAtStart == PlaybackStatus::Paused && now == PlaybackStatus::Stopped) {
        // Prepared and paused again, so the app finds the queue where the
        // user left it.
        try {
            auto call = player.prepareToPlayAsync();
            co_await std::move(call);
            MainThreadHop hop;
            co_await hop;
            player.pause();
        } catch (const std::exception &error) {
            qCInfo(lcAppend).noquote()
                << "addPlay: playback restoration failed: " + QString::fromUtf8(error.what());
        }
    }
    // The append keeps its slot a moment longer: the player's own reports
    // of the settling are not sent as news.
    const auto untilGone = endsWithOwner();
    co_await sleepOrWakeAsync(scheduler, kAppendEndMs, untilGone->token());
    if (self) {
        // Given back under the append's own token, the one it was admitted with.
        self->m_bookkeeping.endAppend(appendToken);
    }
}

} // namespace lirva::host::music
