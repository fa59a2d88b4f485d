#pragma once

#include "app/services/network/realtime/realtime_random.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>

#include <functional>

namespace lirva::app::services::network::realtime {

// When something retried after failures runs next (a token's refresh, of the
// connection or of a subscription): at a time given (the end of the token's
// time to live), or after the backoff of the failures in a row so far.
class RealtimeRetryTimer {
public:
    // `run` is called on `context`'s thread, never after `context` went.
    RealtimeRetryTimer(utils::Scheduler &scheduler, RealtimeRandom &random, qint64 minDelayMs,
                       qint64 maxDelayMs, QObject *context, std::function<void()> run);

    // Runs at the end of a time to live of `ttlSeconds`.
    void startAfterTtl(quint32 ttlSeconds);
    // One more failure in a row: runs after its backoff.
    void retry();
    // It worked: the next failure waits the shortest backoff again.
    void resetFailures() { m_failures = 0; }
    void stop() { m_timer.stop(); }

private:
    utils::Timer m_timer;
    RealtimeRandom *m_random;
    qint64 m_minDelayMs;
    qint64 m_maxDelayMs;
    QObject *m_context;
    std::function<void()> m_run;
    int m_failures = 0;
};

} // namespace lirva::app::services::network::realtime
