#include "app/services/http_client_base/retry_runner.h"

#include "utils/scheduler.h"

#include <algorithm>
#include <cmath>

namespace lirva::app::services::http_client_base {

namespace {

constexpr double kRetryBaseDelayMs = 200.0;
constexpr double kRetryMaxDelayMs = 30'000.0;

} // namespace

qint64 RetryRunner::delayMs(int attemptsMade, double unit) {
    const double factor = 0.75 + 0.5 * std::clamp(unit, 0.0, 1.0);
    // 2^n stays finite far past the cap; the exponent is bounded all the same.
    const double grown = kRetryBaseDelayMs * std::pow(2.0, std::min(attemptsMade, 30)) * factor;
    return static_cast<qint64>(std::llround(std::min(grown, kRetryMaxDelayMs)));
}

QCoro::Task<void> RetryRunner::waitAsync(qint64 ms) {
    co_await m_scheduler->sleepAsync(ms);
}

} // namespace lirva::app::services::http_client_base
