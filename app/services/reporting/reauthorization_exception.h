#pragma once

#include "utils/base_exception.h"

namespace lirva::app::services::reporting {

// The failed request's operation after the music service's authorisation was
// asked for again: its message tells the user to retry (after a successful
// sign-in) or that the sign-in failed.
class ReauthorizationException : public utils::BaseException {
public:
    using utils::BaseException::BaseException;
};

} // namespace lirva::app::services::reporting
