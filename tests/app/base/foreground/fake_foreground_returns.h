#pragma once

#include "app/base/foreground/foreground_returns.h"

namespace lirva::app::base::foreground::test {

// Returns to the foreground when a test says so.
class FakeForegroundReturns final : public ForegroundReturns {
public:
    using ForegroundReturns::ForegroundReturns;
    void signalReturn(ForegroundReturnReason reason) { emit returned(reason); }
};

} // namespace lirva::app::base::foreground::test
