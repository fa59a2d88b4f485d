/*
 * Hands out two fixed lists of method names, one per call direction.
 */
#include "toolkit/channels/remote_control_methods.h"

namespace lirva::toolkit::channels::remote_controls {

namespace {
// Sized by kHostMethodCount: an extra name fails to compile, a missing one leaves a null pointer.
constexpr std::array<const char *, kHostMethodCount> kHost{kUpdate, kAccessibilityPermission,
                                                           kOpenAccessibilitySettings};
constexpr std::array<const char *, kAppMethodCount> kApp{kStatus, kCommand};
} // namespace

const std::array<const char *, kHostMethodCount> &hostMethods() {
    return kHost;
}

const std::array<const char *, kAppMethodCount> &appMethods() {
    return kApp;
}

} // namespace lirva::toolkit::channels::remote_controls
