#pragma once

#include <functional>

namespace lirva::app::core::home {

// Where home starts the navigation tour: the frame around the pages sets
// `start` once it exists; until then starting does nothing.
struct HomeTourHost {
    std::function<void()> start;
};

} // namespace lirva::app::core::home
