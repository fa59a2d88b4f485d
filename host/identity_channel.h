#pragma once

#include "host/identity/identity_keychain.h"
#include "toolkit/method_channel.h"

#include <QtCore/QObject>

#include <memory>

namespace lirva::host {

// Opens the "/identity" channel with its call handler installed. The handler
// lives as a child of `owner`; the caller keeps the channel.
[[nodiscard]] std::unique_ptr<toolkit::MethodChannel>
makeIdentityChannel(toolkit::BinaryMessenger &messenger,
                    std::shared_ptr<identity::IdentityKeychain> keychain, QObject *owner);

// The keychain of this desktop: the secret store, or a device file where
// there is none.
[[nodiscard]] std::shared_ptr<identity::IdentityKeychain> defaultIdentityKeychain();

} // namespace lirva::host
