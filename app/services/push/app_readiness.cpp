/*
 * Each wait holds its own copy of the completion in the coroutine, so the member is not read again
 * after the wait suspends.
 */
#include "app/services/push/app_readiness.h"

namespace lirva::app::services::push {

QCoro::Task<void> AppReadinessCompletions::appPageReadyAsync() {
    const utils::SharedCompletion<bool> completion = appPage_;
    co_await completion.waitAsync();
}

QCoro::Task<void> AppReadinessCompletions::homePageReadyAsync() {
    const utils::SharedCompletion<bool> completion = homePage_;
    co_await completion.waitAsync();
}

} // namespace lirva::app::services::push
