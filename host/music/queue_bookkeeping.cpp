/*
 * Keeps the tokens by which overlapping player flows learn that they are stale. A flow that ends
 * or marks its build or append passes its own token, and a token that no longer matches changes
 * nothing, so a late flow can't clear a newer one's slot. Starting a generation, abandoning an
 * append and cancelling take no token and act on whoever holds the slots.
 */
#include "host/music/queue_bookkeeping.h"

#include <utility>

namespace lirva::host::music {

QUuid QueueBookkeeping::beginQueueGeneration() {
    const QUuid generation = QUuid::createUuid();
    playbackResumeId.reset();
    queuePlaybackOperationId.reset();
    // This runs before the new ids are stored, so the released handler still sees the previous
    // build and projection.
    releaseAppend();
    queueProjectionId = generation;
    queueBuildId = generation;
    isQueueBuilding = false;
    queueBuildPauseUntilMs.reset();
    return generation;
}

void QueueBookkeeping::hurryQueueBuild() {
    queueBuildPauseUntilMs.reset();
    // Each hurry fires once; the waits that start afterwards take the next.
    const std::shared_ptr<utils::CancellationSource> fired =
        std::exchange(m_hurry, std::make_shared<utils::CancellationSource>());
    // The fresh source is already in place, so code that runs during the cancel and asks for
    // queueBuildHurry gets a token that has not fired.
    fired->cancel();
}

bool QueueBookkeeping::isResumeCurrent(const QUuid &resumeToken,
                                       const std::optional<QUuid> &projection) const {
    // Two empty projections count as equal, but an empty playbackResumeId matches no token.
    return playbackResumeId == resumeToken && queueProjectionId == projection;
}

void QueueBookkeeping::finishQueueBuild(const QUuid &token) {
    if (queueBuildId != token) {
        return;
    }
    queueBuildId.reset();
    isQueueBuilding = false;
    queueBuildPauseUntilMs.reset();
}

bool QueueBookkeeping::markQueueBuilding(const QUuid &token) {
    if (queueBuildId != token) {
        return false;
    }
    isQueueBuilding = true;
    return true;
}

void QueueBookkeeping::clearQueueBuildId(const QUuid &token) {
    if (queueBuildId == token) {
        queueBuildId.reset();
    }
}

QueueBookkeeping::AppendAdmission
QueueBookkeeping::tryBeginAppend(const std::optional<QUuid> &projectionSnapshot,
                                 const QUuid &appendToken) {
    // Staleness is tested first: an append with an outdated snapshot hears Stale even while
    // another append holds the slot.
    if (queueProjectionId != projectionSnapshot) {
        return AppendAdmission::Stale;
    }
    if (queueAppendId.has_value()) {
        return AppendAdmission::Busy;
    }
    if (queueBuildId.has_value()) {
        return AppendAdmission::BuildRunning;
    }
    queueAppendId = appendToken;
    return AppendAdmission::Began;
}

void QueueBookkeeping::endAppend(const QUuid &appendToken) {
    if (queueAppendId == appendToken) {
        releaseAppend();
    }
}

void QueueBookkeeping::abandonAppend() {
    releaseAppend();
}

void QueueBookkeeping::releaseAppend() {
    if (!queueAppendId) {
        return;
    }
    // The slot is emptied before the handler runs, so the handler finds no append running. With
    // the early return above, it is called once for each append that held the slot.
    queueAppendId.reset();
    if (m_appendReleased) {
        m_appendReleased();
    }
}

void QueueBookkeeping::clearAppendPause(const QUuid &appendToken) {
    if (queueAppendId == appendToken) {
        queueBuildPauseUntilMs.reset();
    }
}

std::shared_ptr<PlaybackTaskHandle> QueueBookkeeping::cancelOperation() {
    // The handle is handed over uncancelled, and is null when no task was stored; cancelling or
    // awaiting it is left to the caller.
    auto task = std::move(queuePlaybackTask);
    queuePlaybackTask.reset();
    queuePlaybackOperationId.reset();
    queueBuildId.reset();
    queueProjectionId.reset();
    playbackResumeId.reset();
    isQueueBuilding = false;
    releaseAppend();
    return task;
}

} // namespace lirva::host::music
