/*
 * Arms one timer for one stored callback, either after a time to live or after a backoff that
 * grows with the failure count.
 */
#include "app/services/network/realtime/realtime_retry_timer.h"

namespace lirva::app::services::network::realtime {

RealtimeRetryTimer::RealtimeRetryTimer(utils::Scheduler &scheduler, RealtimeRandom &random,
                                       qint64 minDelayMs, qint64 maxDelayMs, QObject *context,
                                       std::function<void()> run)
    : m_timer(scheduler)
    , m_random(&random)
    , m_minDelayMs(minDelayMs)
    , m_maxDelayMs(maxDelayMs)
    , m_context(context)
    , m_run(std::move(run)) {}

void RealtimeRetryTimer::startAfterTtl(quint32 ttlSeconds) {
    // Widened before multiplying, since a large ttlSeconds times 1000 does not fit 32 bits.
    m_timer.startSingleShot(static_cast<qint64>(ttlSeconds) * 1000, m_context, m_run);
}

void RealtimeRetryTimer::retry() {
    // The count is read before it goes up, so a first failure uses step 0.
    const qint64 delay =
        realtimeBackoffMs(m_failures++, m_minDelayMs, m_maxDelayMs, m_random->nextUnit());
    m_timer.startSingleShot(delay, m_context, m_run);
}

} // namespace lirva::app::services::network::realtime
