#include "app/auth/lirva/macos_shared_identity.h"

#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"

namespace lirva::app::auth::lirva {

using core::config::SharedIdentityFormatError;

namespace {

std::optional<QString> sharedIdentityTokenOf(const toolkit::Value &identity) {
    bool hasDeviceId = false;
    if (identity.is_object()) {
        const auto deviceId = identity.find("deviceId");
        hasDeviceId = deviceId != identity.end() && deviceId->is_string() &&
                      !toolkit::toQString(deviceId->get<std::string>()).trimmed().isEmpty();
    }
    if (!hasDeviceId) {
        throw SharedIdentityFormatError("Missing shared device identity");
    }
    const auto token = identity.find("token");
    if (token == identity.end() || token->is_null()) {
        return std::nullopt;
    }
    if (!token->is_string()) {
        throw SharedIdentityFormatError("Invalid shared identity token");
    }
    return toolkit::toQString(token->get<std::string>());
}

QCoro::Task<std::optional<QString>>
sharedIdentityRead(std::shared_ptr<toolkit::MethodChannel> channel) {
    const toolkit::Value identity = co_await channel->invokeMethodAsync(QStringLiteral("read"));
    co_return sharedIdentityTokenOf(identity);
}

QCoro::Task<void> sharedIdentityWrite(std::shared_ptr<toolkit::MethodChannel> channel,
                                      std::optional<QString> token) {
    toolkit::Value arguments = toolkit::Value::object();
    arguments["token"] = token ? toolkit::Value(toolkit::toStdString(*token)) : toolkit::Value();
    (void)co_await channel->invokeMethodAsync(QStringLiteral("setToken"), std::move(arguments));
}

} // namespace

MacosSharedIdentity::MacosSharedIdentity(toolkit::BinaryMessenger &messenger)
    : m_channel(std::make_shared<toolkit::MethodChannel>(
          messenger, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity)))
    , m_initialization(messenger) {}

MacosSharedIdentity::~MacosSharedIdentity() = default;

QCoro::Task<QString>
MacosSharedIdentity::initializeAsync(core::config::LegacyIdentityReader reader) {
    return m_initialization.initializeAsync(std::move(reader));
}

std::optional<QString> MacosSharedIdentity::heldToken() const {
    return m_initialization.heldToken();
}

QCoro::Task<std::optional<QString>> MacosSharedIdentity::readToken() {
    return sharedIdentityRead(m_channel);
}

QCoro::Task<void> MacosSharedIdentity::writeToken(std::optional<QString> token) {
    return sharedIdentityWrite(m_channel, std::move(token));
}

} // namespace lirva::app::auth::lirva
