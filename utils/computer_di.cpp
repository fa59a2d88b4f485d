/*
 * Sets up a named, size-limited thread pool, shared through a static instance, and waits for its
 * work on destruction.
 */
#include "utils/computer_di.h"

namespace lirva::utils {

ComputerDi &ComputerDi::instance() {
    static ComputerDi computer;
    return computer;
}

ComputerDi::ComputerDi(int workers) {
    pool_.setMaxThreadCount(workers);
    pool_.setObjectName(QStringLiteral("ComputerDi"));
}

ComputerDi::~ComputerDi() {
    pool_.waitForDone();
}

} // namespace lirva::utils
