/*
 * Free helpers that bound a coroutine's running time, turn captured exceptions into text or typed
 * HTTP errors, and classify failures. The classifiers work on two kinds of input: an
 * exception_ptr, which is rethrown so that catch clauses can sort it by type, or an optional error
 * code string. The exception_ptr passed to those that rethrow must not be null.
 */
#include "app/shared_playback/shared_playback_coordinator_support.h"

#include "app/shared_playback/shared_playback_transfer.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <QtCore/QStringList>

#include <limits>

namespace lirva::app::shared_playback {

namespace detail {

const QString &coordinatorTag() {
    static const QString tag = QStringLiteral("SharedPlaybackCoordinator");
    return tag;
}

QString coordinatorErrorText(const std::exception_ptr &error) {
    return utils::describeException(error);
}

QString failureText(const QString &what, const ShareSessionContext &context,
                    const std::exception_ptr &error) {
    return what + QStringLiteral(": session=") + context.sessionId + QStringLiteral(", error=") +
           coordinatorErrorText(error);
}

namespace {

// Routes either outcome into done, so a failure reaches whoever waits on it rather than escaping
// from the spawned coroutine.
QCoro::Task<void> sharedPlaybackSettleVoid(QCoro::Task<void> task,
                                           utils::SharedCompletion<bool> done) {
    try {
        co_await std::move(task);
        done.complete(true);
    } catch (...) {
        done.fail(std::current_exception());
    }
}

} // namespace

// The limit applies to the wait, not the work: the task is spawned separately and is not cancelled
// here on timeout, so it may still have effects after the caller has seen the error.
QCoro::Task<void> sharedPlaybackWithin(utils::Scheduler *scheduler, qint64 limitMs, QString message,
                                       QCoro::Task<void> task) {
    utils::SharedCompletion<bool> done;
    utils::spawn(sharedPlaybackSettleVoid(std::move(task), done));
    try {
        co_await done.waitAsync(scheduler, limitMs);
    } catch (const utils::TimeoutError &error) {
        // A timeout already of the specific type keeps its own message; other TimeoutErrors are
        // replaced by one carrying the caller's message.
        if (dynamic_cast<const SharedPlaybackTimeoutError *>(&error) != nullptr) {
            throw;
        }
        throw SharedPlaybackTimeoutError(message.toStdString());
    }
}

std::optional<SharedPlaybackHttpException> httpErrorOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const SharedPlaybackHttpException &http) {
        return http;
    } catch (...) {
    }
    return std::nullopt;
}

// A snapshot's generation wins over the local one. Without a snapshot, generation 7 yields 8,
// while the maximum qint64 stays put because incrementing it would overflow.
qint64 hostFencingGeneration(const SharedPlaybackHttpException &error,
                             const ShareSessionContextPtr &context) {
    if (error.snapshot()) {
        return error.snapshot()->generation;
    }
    return context->generation < std::numeric_limits<qint64>::max() ? context->generation + 1
                                                                    : context->generation;
}

bool isExchangeFailure(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::logic_error &) {
        // Handlers are tried in order, so these exclusions must precede the std::exception clause.
        return false;
    } catch (const SharedPlaybackTypeError &) {
        return false;
    } catch (const std::exception &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Taking the shared_ptr by value keeps the clock alive while the coroutine is suspended.
QCoro::Task<void> sharedPlaybackMeasureClock(std::shared_ptr<SharedPlaybackClock> clock,
                                             SharedPlaybackClock::SampleSource samples) {
    co_await clock->synchronize(std::move(samples));
}

// An absent code compares unequal, giving false.
bool isAuthoritativeHostUnavailable(const std::optional<QString> &code) {
    return code == QStringLiteral("host_unavailable");
}

bool isHostAuthorityLostError(const std::optional<QString> &code, bool includeSessionActive) {
    static const QStringList lost{
        QStringLiteral("lease_lost"),          QStringLiteral("stale_generation"),
        QStringLiteral("connection_inactive"), QStringLiteral("connection_missing"),
        QStringLiteral("session_closed"),      QStringLiteral("not_host")};
    if (!code) {
        return false;
    }
    // session_active counts as lost authority only when the caller opts in.
    return lost.contains(*code) || (includeSessionActive && *code == u"session_active");
}

} // namespace detail

} // namespace lirva::app::shared_playback
