#include "host/identity_channel.h"

#include "host/identity/identity_channel_handler.h"
#include "toolkit/channel_names.h"

#include <QtCore/QStandardPaths>

namespace lirva::host {

std::unique_ptr<toolkit::MethodChannel>
makeIdentityChannel(toolkit::BinaryMessenger &messenger,
                    std::shared_ptr<identity::IdentityKeychain> keychain, QObject *owner) {
    auto channel = std::make_unique<toolkit::MethodChannel>(
        messenger, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
    auto *handler = new identity::IdentityChannelHandler(
        std::make_shared<identity::IdentityStore>(std::move(keychain)), owner);
    handler->install(*channel);
    return channel;
}

std::shared_ptr<identity::IdentityKeychain> defaultIdentityKeychain() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Test runs and headless sessions can ask for the device file directly
    // instead of waiting on a secret store that will never answer.
    if (qEnvironmentVariable("LIRVA_IDENTITY_KEYCHAIN") == QLatin1String("file")) {
        return identity::makeDeviceFileKeychain(folder);
    }
    return identity::makeSystemKeychain(toolkit::ChannelPrefix::value(), folder);
}

} // namespace lirva::host
