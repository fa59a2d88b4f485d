#pragma once

#include "host/identity/identity_keychain.h"
#include "host/secure_storage/secret_items.h"
#include "toolkit/method_channel.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace lirva::host {

// Opens the "/identity" channel with its call handler installed. The handler
// lives as a child of `owner`; the caller keeps the channel. With `secrets`,
// the "secure_storage" channel (the app's other credentials) opens too; its
// jobs share the identity's worker, the one thread that drives the secret
// store.
// `secretsWorker`, when given, receives the way to run work on that worker,
// for the host's own secrets.
[[nodiscard]] std::unique_ptr<toolkit::MethodChannel>
makeIdentityChannel(toolkit::BinaryMessenger &messenger,
                    std::shared_ptr<identity::IdentityKeychain> keychain, QObject *owner,
                    std::shared_ptr<secure_storage::SecretItems> secrets = nullptr,
                    std::function<void(std::function<void()>)> *secretsWorker = nullptr);

// The app's other credentials on this desktop: its secret store, where one
// is allowed (LIRVA_IDENTITY_KEYCHAIN=file keeps none).
[[nodiscard]] std::shared_ptr<secure_storage::SecretItems> defaultSecretItems();

// The keychain of this desktop: the secret store, or a device file where
// there is none.
[[nodiscard]] std::shared_ptr<identity::IdentityKeychain> defaultIdentityKeychain();

} // namespace lirva::host
