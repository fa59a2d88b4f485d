/*
 * Watches one download with a single timer that is replaced as the download advances: armed in the
 * constructor for the headers, then re-armed by markResponseStarted() and countChunk() for the
 * body. A firing timer goes through timeOut() into abort(), the same path the caller's own abort
 * takes. finish() stops the timer and fixes the duration, after which chunks and aborts are
 * ignored.
 */
#include "app/shared_playback/shared_playback_transfer.h"

#include "utils/scheduler.h"

namespace lirva::app::shared_playback {

SharedPlaybackTransfer::SharedPlaybackTransfer(QString purpose, utils::Scheduler &scheduler)
    : m_purpose(std::move(purpose))
    , m_scheduler(&scheduler)
    , m_startMs(scheduler.monotonicMs())
    , m_self(std::make_shared<SharedPlaybackTransfer *>(this)) {
    arm(kResponseTimeoutMs, []() {
        return QStringLiteral("no response within ") + QString::number(kResponseTimeoutMs) +
               QStringLiteral("ms");
    });
}

SharedPlaybackTransfer::~SharedPlaybackTransfer() {
    cancelTimer();
}

// `reason` is called when the timer fires, not when it is armed, so a stall message reports the
// bytes counted by then.
void SharedPlaybackTransfer::arm(qint64 delayMs, std::function<QString()> reason) {
    cancelTimer();
    std::weak_ptr<SharedPlaybackTransfer *> weak = m_self;
    m_timer = m_scheduler->schedule(delayMs, nullptr, [weak, reason]() {
        // The id is zeroed before timeOut(), so that finish() does not cancel a timer that has
        // already fired.
        if (const auto self = weak.lock()) {
            (*self)->m_timer = 0;
            (*self)->timeOut(reason());
        }
    });
}

void SharedPlaybackTransfer::cancelTimer() {
    if (m_timer != 0) {
        m_scheduler->cancel(m_timer);
        m_timer = 0;
    }
}

void SharedPlaybackTransfer::markResponseStarted() {
    if (m_finished) {
        return;
    }
    if (!m_timeToFirstByte) {
        m_timeToFirstByte = elapsedMs();
    }
    arm(kStallTimeoutMs, [this]() {
        return QStringLiteral("stalled for ") + QString::number(kStallTimeoutMs) +
               QStringLiteral("ms after ") + QString::number(m_bytes) + QStringLiteral(" bytes");
    });
}

void SharedPlaybackTransfer::countChunk(qint64 size) {
    if (m_finished) {
        return;
    }
    m_bytes += size;
    if (!m_timeToFirstByte) {
        m_timeToFirstByte = elapsedMs();
    }
    markResponseStarted();
}

void SharedPlaybackTransfer::timeOut(const QString &reason) {
    abort(std::make_exception_ptr(SharedPlaybackTimeoutError(
        (QStringLiteral("Shared playback ") + m_purpose + QStringLiteral(" timed out: ") + reason)
            .toStdString())));
}

void SharedPlaybackTransfer::abort(std::exception_ptr error) {
    if (m_error || m_finished) {
        return;
    }
    // Finishing and storing the error come before the handler: a nested abort() or finish() from
    // it changes nothing, and isAborted() already answers true there.
    finish();
    m_error = error;
    if (m_onAbort) {
        const std::function<void()> handler = std::move(m_onAbort);
        m_onAbort = nullptr;
        handler();
    }
    // Waiters on `failure` are failed after the request has been dropped.
    m_failure.fail(error);
}

void SharedPlaybackTransfer::finish() {
    cancelTimer();
    if (!m_finished) {
        m_finished = true;
        m_endMs = m_scheduler->monotonicMs();
    }
}

qint64 SharedPlaybackTransfer::elapsedMs() const {
    return m_endMs.value_or(m_scheduler->monotonicMs()) - m_startMs;
}

QString SharedPlaybackTransfer::describe() const {
    const qint64 elapsed = elapsedMs();
    // KiB per second: 1,048,576 bytes in 2000 ms are 1024 KiB in 2 s, so "512.0"; a zero duration
    // gives "0" instead of a division by zero.
    const QString throughput = elapsed == 0
                                   ? QStringLiteral("0")
                                   : QString::number(static_cast<double>(m_bytes) / 1024.0 /
                                                         (static_cast<double>(elapsed) / 1000.0),
                                                     'f', 1);
    return QStringLiteral("bytes=") + QString::number(m_bytes) + QStringLiteral(", ttfbMs=") +
           (m_timeToFirstByte ? QString::number(*m_timeToFirstByte) : QStringLiteral("null")) +
           QStringLiteral(", durationMs=") + QString::number(elapsed) +
           QStringLiteral(", throughputKiBps=") + throughput;
}

} // namespace lirva::app::shared_playback
