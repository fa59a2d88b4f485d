#include "host/identity_channel.h"

#include "toolkit/channel_names.h"

namespace lirva::host {

std::unique_ptr<toolkit::MethodChannel> makeIdentityChannel(toolkit::BinaryMessenger &messenger) {
    auto channel = std::make_unique<toolkit::MethodChannel>(
        messenger, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
    channel->setMethodCallHandler(
        [](const toolkit::MethodCall &, std::shared_ptr<toolkit::MethodResponder> responder) {
            responder->notImplemented();
        });
    return channel;
}

} // namespace lirva::host
