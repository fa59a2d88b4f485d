#pragma once

#include "utils/shared_completion.h"

namespace lirva::app::core::navigation {

// Completes once the application page, respectively the home page, is first
// built. Links wait for both before they act. Registered by start-up; the
// home screen completes `homePage` when it is built.
struct PageReadiness {
    utils::SharedCompletion<bool> appPage;
    utils::SharedCompletion<bool> homePage;
};

} // namespace lirva::app::core::navigation
