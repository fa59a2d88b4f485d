/*
 * Wires the identity channel to its store and worker, and picks the default stores. The caller
 * owns the returned channel, while the handler belongs to `owner` through QObject parentage. When
 * secrets are given, their handler becomes a child of the identity handler and sends its jobs to
 * the same worker. Both default factories read one environment variable, so a single setting
 * steers identity and secrets together.
 */
#include "host/identity_channel.h"

#include "host/identity/identity_channel_handler.h"
#include "host/secure_storage/secure_storage_channel_handler.h"
#include "toolkit/channel_names.h"

#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>

namespace lirva::host {

std::unique_ptr<toolkit::MethodChannel>
makeIdentityChannel(toolkit::BinaryMessenger &messenger,
                    std::shared_ptr<identity::IdentityKeychain> keychain, QObject *owner,
                    std::shared_ptr<secure_storage::SecretItems> secrets,
                    std::function<void(std::function<void()>)> *secretsWorker) {
    auto channel = std::make_unique<toolkit::MethodChannel>(
        messenger, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
    auto *handler = new identity::IdentityChannelHandler(
        std::make_shared<identity::IdentityStore>(std::move(keychain)), owner);
    handler->install(*channel);
    if (secrets) {
        // Copies of the dispatch function can outlive the handler; work passed to them after that
        // is dropped without being run.
        const QPointer<identity::IdentityChannelHandler> worker(handler);
        const auto dispatch = [worker](std::function<void()> work) {
            if (worker) {
                worker->runOnWorker(std::move(work));
            }
        };
        // Lives as long as the identity's worker it sends its jobs to.
        new secure_storage::SecureStorageChannelHandler(std::move(secrets), dispatch, messenger,
                                                        handler);
        // Written only when `secrets` was given; otherwise the caller's function stays as it was.
        if (secretsWorker != nullptr) {
            *secretsWorker = dispatch;
        }
    }
    return channel;
}

std::shared_ptr<secure_storage::SecretItems> defaultSecretItems() {
    // Only the exact value "file" turns the store off; an unset variable or other text leaves it
    // allowed.
    const bool storeAllowed =
        qEnvironmentVariable("LIRVA_IDENTITY_KEYCHAIN") != QLatin1String("file");
    return std::make_shared<secure_storage::SecretServiceItems>(toolkit::ChannelPrefix::value(),
                                                                storeAllowed);
}

std::shared_ptr<identity::IdentityKeychain> defaultIdentityKeychain() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Test runs and headless sessions can ask for the device file directly
    // instead of waiting on a secret store that will never answer.
    if (qEnvironmentVariable("LIRVA_IDENTITY_KEYCHAIN") == QLatin1String("file")) {
        return identity::makeDeviceFileKeychain(folder);
    }
    // The same prefix names the secret store service here and the secret items above, while the
    // folder is used for the fallback file.
    return identity::makeSystemKeychain(toolkit::ChannelPrefix::value(), folder);
}

} // namespace lirva::host
