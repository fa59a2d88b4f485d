#pragma once

#include "app/shared_playback/shared_playback_clock.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_models.h"
#include "utils/scheduler.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// What the engine's source files share: the log tag, the state error, the
// bounded wait and the reading of the backend's refusals. Private to the
// engine's folder.
namespace lirva::app::shared_playback::detail {

// The coordinator's logger tag.
[[nodiscard]] const QString &coordinatorTag();

// A call made in a state that does not allow it ("No active shared playback
// session", "Snapshot is not available").
class SharedPlaybackStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[nodiscard]] QString coordinatorErrorText(const std::exception_ptr &error);
// "<what>: session=<id>, error=<error>", the log line of a failed step.
[[nodiscard]] QString failureText(const QString &what, const ShareSessionContext &context,
                                  const std::exception_ptr &error);

// Waits for `task` at most `limitMs`; a timeout fails with `message` (a
// SharedPlaybackTimeoutError). The task itself goes on, and its late result
// is dropped by its own checks.
[[nodiscard]] QCoro::Task<void> sharedPlaybackWithin(utils::Scheduler *scheduler, qint64 limitMs,
                                                     QString message, QCoro::Task<void> task);

// True for std::exception and its kin that stand for a failed exchange (a
// time-out, a socket or a format failure), false for faults of the program
// (a state, type or logic error).
[[nodiscard]] bool isExchangeFailure(const std::exception_ptr &error);

// The backend's answer `error` holds; none for any other failure.
[[nodiscard]] std::optional<SharedPlaybackHttpException>
httpErrorOf(const std::exception_ptr &error);

// Estimates `clock` from `samples` (a task to bound with the wait above).
[[nodiscard]] QCoro::Task<void>
sharedPlaybackMeasureClock(std::shared_ptr<SharedPlaybackClock> clock,
                           SharedPlaybackClock::SampleSource samples);

// The backend's word that the host's lease expired.
[[nodiscard]] bool isAuthoritativeHostUnavailable(const std::optional<QString> &code);
// The backend's word that this host lost its authority (replaced, fenced,
// disconnected; with `includeSessionActive`, also a session another host
// resumed).
[[nodiscard]] bool isHostAuthorityLostError(const std::optional<QString> &code,
                                            bool includeSessionActive = false);

// The generation that fenced this host: the one of the snapshot the error
// carries, else the next one.
[[nodiscard]] qint64 hostFencingGeneration(const SharedPlaybackHttpException &error,
                                           const ShareSessionContextPtr &context);

} // namespace lirva::app::shared_playback::detail
