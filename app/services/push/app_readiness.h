#pragma once

#include "utils/shared_completion.h"

#include <qcoro/qcorotask.h>

namespace lirva::app::services::push {

// When the application page and the home page have first been built; the
// shell marks them, push handling waits for them.
class AppReadiness {
public:
    virtual ~AppReadiness() = default;
    virtual QCoro::Task<void> appPageReadyAsync() = 0;
    virtual QCoro::Task<void> homePageReadyAsync() = 0;
};

// Two one-shot completions the shell completes.
class AppReadinessCompletions final : public AppReadiness {
public:
    void markAppPageReady() { appPage_.complete(true); }
    void markHomePageReady() { homePage_.complete(true); }

    QCoro::Task<void> appPageReadyAsync() override;
    QCoro::Task<void> homePageReadyAsync() override;

private:
    utils::SharedCompletion<bool> appPage_;
    utils::SharedCompletion<bool> homePage_;
};

} // namespace lirva::app::services::push
