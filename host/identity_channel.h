#pragma once

#include "toolkit/method_channel.h"

#include <memory>

namespace lirva::host {

// Opens the "/identity" channel with its call handler installed. The device
// identity store answers "not implemented" until it exists on this platform.
[[nodiscard]] std::unique_ptr<toolkit::MethodChannel> makeIdentityChannel(toolkit::BinaryMessenger &messenger);

} // namespace lirva::host
