/*
 * Carries the account token over the host's identity channel and checks the shape of the answer.
 * Reading and writing use this class's own channel, while start-up and the held token are
 * delegated to a separate initialization object built on the same messenger and scheduler. Nothing
 * read or written here is cached, and the free coroutines share ownership of the channel so that a
 * pending call keeps it alive.
 */
#include "app/auth/lirva/macos_shared_identity.h"

#include "toolkit/channel_names.h"
#include "toolkit/channels/bounded_method_channel.h"
#include "toolkit/channels/identity_methods.h"

namespace lirva::app::auth::lirva {

using base::config::SharedIdentityFormatError;
namespace identity_channel = toolkit::channels::identity;

namespace {

// The device id is validated although the token alone is returned: an answer without one is
// malformed as a whole, and reporting "no token" for it would look like a signed-out user.
std::optional<QString> sharedIdentityTokenOf(const toolkit::Value &identity) {
    bool hasDeviceId = false;
    if (identity.is_object()) {
        const auto deviceId = identity.find(identity_channel::kDeviceIdKey);
        // Trimmed first, so an id of "  " counts as missing just like an absent or non-text one.
        hasDeviceId = deviceId != identity.end() && deviceId->is_string() &&
                      !toolkit::toQString(deviceId->get<std::string>()).trimmed().isEmpty();
    }
    if (!hasDeviceId) {
        throw SharedIdentityFormatError("Missing shared device identity");
    }
    const auto token = identity.find(identity_channel::kTokenKey);
    // An absent key and an explicit null both mean signed out. An empty string is not folded into
    // that and comes back as an empty token.
    if (token == identity.end() || token->is_null()) {
        return std::nullopt;
    }
    if (!token->is_string()) {
        throw SharedIdentityFormatError("Invalid shared identity token");
    }
    return toolkit::toQString(token->get<std::string>());
}

QCoro::Task<std::optional<QString>>
sharedIdentityRead(std::shared_ptr<toolkit::channels::BoundedMethodChannel> channel) {
    const toolkit::Value identity =
        co_await channel->invoke(QString::fromLatin1(identity_channel::kRead));
    co_return sharedIdentityTokenOf(identity);
}

QCoro::Task<void>
sharedIdentityWrite(std::shared_ptr<toolkit::channels::BoundedMethodChannel> channel,
                    std::optional<QString> token) {
    // Held in a named local so the arguments stay in the coroutine frame across the await. Errors
    // are left to the caller; the repository tells a refused keychain from other failures by the
    // code.
    const identity_channel::SetTokenArgs arguments{std::move(token)};
    (void)co_await channel->invoke(QString::fromLatin1(identity_channel::kSetToken),
                                   arguments.toMap());
}

} // namespace

MacosSharedIdentity::MacosSharedIdentity(toolkit::BinaryMessenger &messenger,
                                         utils::Scheduler &scheduler)
    : m_channel(std::make_shared<toolkit::channels::BoundedMethodChannel>(
          messenger, toolkit::channel_suffix::kIdentity, scheduler))
    , m_initialization(messenger, scheduler) {}

MacosSharedIdentity::~MacosSharedIdentity() = default;

QCoro::Task<QString>
MacosSharedIdentity::initializeAsync(base::config::LegacyIdentityReader reader) {
    return m_initialization.initializeAsync(std::move(reader));
}

// Answers from the initialization object without a channel call, so it can differ from what
// readToken() gets from the host.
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
