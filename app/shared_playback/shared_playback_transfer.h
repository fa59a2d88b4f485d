#pragma once

#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::shared_playback {

// A download that took too long: no headers within its first limit, or no
// body chunk within the stall limit.
class SharedPlaybackTimeoutError : public utils::TimeoutError {
public:
    using utils::TimeoutError::TimeoutError;
};

// The guard of one streamed download: 10 s from creation to the response
// headers, then 15 s between two body chunks. A timeout, or the caller's
// abort, fires the abort handler (the request is abandoned) and fails
// `failure`. Its timers run on the injected scheduler, on the UI loop.
class SharedPlaybackTransfer {
public:
    static constexpr qint64 kResponseTimeoutMs = 10'000;
    static constexpr qint64 kStallTimeoutMs = 15'000;

    SharedPlaybackTransfer(QString purpose, utils::Scheduler &scheduler);
    ~SharedPlaybackTransfer();
    SharedPlaybackTransfer(const SharedPlaybackTransfer &) = delete;
    SharedPlaybackTransfer &operator=(const SharedPlaybackTransfer &) = delete;

    [[nodiscard]] const QString &purpose() const { return m_purpose; }
    void markResponseStarted();
    // A body chunk arrived: counted and the stall watchdog re-armed while
    // the transfer runs.
    void countChunk(qint64 size);
    void abort(std::exception_ptr error);
    void finish();

    [[nodiscard]] qint64 elapsedMs() const;
    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool isAborted() const { return static_cast<bool>(m_error); }
    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    [[nodiscard]] std::optional<qint64> timeToFirstByteMs() const { return m_timeToFirstByte; }
    [[nodiscard]] std::exception_ptr error() const { return m_error; }
    // Never succeeds; fails with the abort error.
    [[nodiscard]] const utils::SharedCompletion<bool> &failure() const { return m_failure; }
    // "bytes=…, ttfbMs=…, durationMs=…, throughputKiBps=…".
    [[nodiscard]] QString describe() const;

    // Called once when the transfer aborts (the download drops its request).
    void setAbortHandler(std::function<void()> handler) { m_onAbort = std::move(handler); }

private:
    void arm(qint64 delayMs, std::function<QString()> reason);
    void cancelTimer();
    void timeOut(const QString &reason);

    QString m_purpose;
    utils::Scheduler *m_scheduler;
    qint64 m_startMs;
    std::optional<qint64> m_endMs;
    std::optional<qint64> m_timeToFirstByte;
    qint64 m_bytes = 0;
    bool m_finished = false;
    quint64 m_timer = 0;
    std::exception_ptr m_error;
    utils::SharedCompletion<bool> m_failure;
    std::function<void()> m_onAbort;
    // Timer callbacks hold this weakly, so a destroyed transfer is never
    // reached.
    std::shared_ptr<SharedPlaybackTransfer *> m_self;
};

} // namespace lirva::app::shared_playback
