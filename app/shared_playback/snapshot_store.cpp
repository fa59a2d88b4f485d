// The participant's download of the session's snapshot: the queue it
// already holds is offered so that an unchanged one is not sent again, a
// window of a long queue is merged into its pages, and the statuses that
// come with it settle the pending command.
#include "app/shared_playback/snapshot_store.h"

#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_role_context.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "app/shared_playback/shared_queue_pages.h"
#include "utils/logger.h"

#include <QtCore/QPointer>

namespace lirva::app::shared_playback {

namespace {

using detail::coordinatorTag;

QString storeNumber(const std::optional<qint64> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString storeQueueCount(const PlaybackSnapshot &snapshot) {
    return snapshot.queue ? QString::number(snapshot.queue->size()) : QStringLiteral("null");
}

} // namespace

void SnapshotStore::retire(std::shared_ptr<SharedPlaybackTransfer> transfer, QObject *context) {
    m_retired.push_back(std::move(transfer));
    if (!m_retireTimer.isActive()) {
        m_retireTimer.startSingleShot(0, context, [this]() { m_retired.clear(); });
    }
}

QCoro::Task<void> SnapshotStore::download(SharedPlaybackRoleContext *ctx, quint64 attempt,
                                          ShareSessionContextPtr context,
                                          std::shared_ptr<Fetch> fetch, bool forceQueue) {
    QPointer<QObject> self(ctx->lifetime());
    const auto settle = [&self, ctx, &fetch]() {
        fetch->transfer->finish();
        if (self) {
            ctx->endSnapshotFetch(fetch);
        }
    };
    std::optional<std::vector<SharedQueueItem>> knownQueue;
    std::optional<qint64> knownQueueRevision;
    if (!forceQueue && m_pages && m_pages->sessionId() == context->sessionId) {
        if (const SharedQueuePages::Queue complete = m_pages->completeQueue();
            complete && !complete->empty()) {
            knownQueue = *complete;
            knownQueueRevision = m_pages->queueRevision();
        }
    }
    const std::optional<qint64> window = ctx->queueWindowFor(context);
    const std::optional<QString> submittingAtStart = ctx->submittingCommand();
    ctx->log().i(QStringLiteral("Shared playback snapshot requested: session=") +
                     context->sessionId + QStringLiteral(", token=") + QString::number(attempt) +
                     QStringLiteral(", purpose=") + fetch->purpose +
                     QStringLiteral(", knownQueueRevision=") + storeNumber(knownQueueRevision) +
                     QStringLiteral(", knownQueueCount=") +
                     (knownQueue ? QString::number(knownQueue->size()) : QStringLiteral("null")) +
                     QStringLiteral(", queueWindow=") + storeNumber(window) +
                     QStringLiteral(", currentRevision=") +
                     (m_current ? QString::number(m_current->revision) : QStringLiteral("null")),
                 coordinatorTag());
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
    ShareSnapshotResponse response;
    std::exception_ptr failure;
    try {
        response = co_await api->getSnapshot(context->sessionId, knownQueueRevision, window,
                                             fetch->transfer.get());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            ctx->log().w(QStringLiteral("Shared playback snapshot failed: session=") +
                             context->sessionId + QStringLiteral(", token=") +
                             QString::number(attempt) + QStringLiteral(", purpose=") +
                             fetch->purpose + QStringLiteral(", knownQueueRevision=") +
                             storeNumber(knownQueueRevision) + QStringLiteral(", ") +
                             fetch->transfer->describe() + QStringLiteral(", error=") +
                             detail::coordinatorErrorText(failure),
                         coordinatorTag());
        }
        settle();
        fetch->done.fail(failure);
        co_return;
    }
    settle();
    if (!self || !ctx->isCurrent(attempt, context)) {
        fetch->done.complete(response);
        co_return;
    }
    try {
        setQueueOpsVersion(response.queueOpsVersion);
        const PlaybackSnapshot &received = *response.snapshot;
        bool queueReused = false;
        if (!received.queue && knownQueueRevision &&
            received.queueRevision == *knownQueueRevision) {
            response.snapshot =
                std::make_shared<const PlaybackSnapshot>(received.copyWith(knownQueue));
            queueReused = true;
        } else if (std::optional<PlaybackSnapshot> merged =
                       ctx->mergeQueueWindow(context, response)) {
            response.snapshot = std::make_shared<const PlaybackSnapshot>(std::move(*merged));
        }
        const PlaybackSnapshotPtr snapshot = response.snapshot;
        if (context->capabilities.isHost && snapshot->generation > context->generation) {
            co_await ctx->invalidateReplacedHost(context, snapshot->generation,
                                                 QStringLiteral("snapshot"));
            fetch->done.complete(response);
            co_return;
        }
        ctx->log().i(
            QStringLiteral("Shared playback snapshot received: session=") + context->sessionId +
                QStringLiteral(", purpose=") + fetch->purpose + QStringLiteral(", status=") +
                valueName(response.status) + QStringLiteral(", generation=") +
                QString::number(snapshot->generation) + QStringLiteral(", revision=") +
                QString::number(snapshot->revision) + QStringLiteral(", queueRevision=") +
                QString::number(snapshot->queueRevision) + QStringLiteral(", queueReused=") +
                (queueReused ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral(", queueCount=") + storeQueueCount(*snapshot) +
                QStringLiteral(", queueOffset=") + QString::number(snapshot->queueOffset) +
                QStringLiteral(", queueTotal=") + storeNumber(snapshot->queueTotal) +
                QStringLiteral(", ") + fetch->transfer->describe(),
            coordinatorTag());
        ctx->applySnapshot(*snapshot, attempt, response.requiresHostObservation, false);
        ctx->resetHostVolume();
        const bool hadPendingCommand =
            ctx->reconcileCommandStatuses(response.commands, submittingAtStart);
        switch (response.status) {
        case SharedPlaybackSessionStatus::waitingForHost:
            ctx->emitState(SharedPlaybackUiStatus::hostUnavailable,
                           QStringLiteral("snapshot_status: waitingForHost generation=") +
                               QString::number(snapshot->generation) +
                               QStringLiteral(" revision=") + QString::number(snapshot->revision));
            break;
        case SharedPlaybackSessionStatus::active:
            if (!hadPendingCommand) {
                ctx->emitSnapshotReadiness(m_current ? m_current : snapshot, std::nullopt,
                                           response.requiresHostObservation);
            }
            break;
        case SharedPlaybackSessionStatus::closed:
            break;
        }
    } catch (...) {
        fetch->done.fail(std::current_exception());
        co_return;
    }
    fetch->done.complete(response);
}

} // namespace lirva::app::shared_playback
