/*
 * Obtains the device id from the host over a method channel and keeps the account token that came
 * with it. The first initializeAsync call starts one run, and later calls wait on that run's
 * stored completion; a finished run stays stored, so its id is served again without asking the
 * host. The run, its waiters and heldToken meet in a shared State that the coroutines hold by
 * shared_ptr.
 */
#include "app/base/config/shared_identity.h"

#include "toolkit/channel_names.h"
#include "toolkit/channels/bounded_method_channel.h"
#include "toolkit/channels/identity_methods.h"

namespace lirva::app::base::config {

namespace identity_channel = toolkit::channels::identity;

namespace {

// "deviceId" must be text that is not blank; it is returned as it came.
QString deviceIdOf(const toolkit::Value &identity) {
    if (identity.is_object()) {
        const auto it = identity.find(identity_channel::kDeviceIdKey);
        if (it != identity.end() && it->is_string()) {
            const QString deviceId = toolkit::toQString(it->get<std::string>());
            if (!deviceId.trimmed().isEmpty()) {
                return deviceId;
            }
        }
    }
    throw SharedIdentityFormatError("Missing shared device identity");
}

} // namespace

struct IdentityChannelSharedIdentity::State {
    State(toolkit::BinaryMessenger &messenger, utils::Scheduler &scheduler)
        : channel(messenger, toolkit::channel_suffix::kIdentity, scheduler) {}
    toolkit::channels::BoundedMethodChannel channel;
    std::optional<utils::SharedCompletion<QString>> initialization;
    std::optional<QString> heldToken;
};

namespace {

QCoro::Task<void> runInitialization(std::shared_ptr<IdentityChannelSharedIdentity::State> state,
                                    LegacyIdentityReader reader,
                                    utils::SharedCompletion<QString> result) {
    try {
        toolkit::Value identity =
            co_await state->channel.invoke(QString::fromLatin1(identity_channel::kRead));
        // Only a null answer leads to the legacy pair; an answer without a usable id fails the run
        // instead of being overwritten. The answer to the second call passes the same check below.
        if (identity.is_null()) {
            const LegacyIdentity legacy = co_await reader();
            const identity_channel::InitializeArgs arguments{legacy.deviceId, legacy.token};
            identity = co_await state->channel.invoke(
                QString::fromLatin1(identity_channel::kInitialize), arguments.toMap());
        }
        const QString deviceId = deviceIdOf(identity);
        // deviceIdOf has thrown unless the value is an object, so the token lookup needs no check
        // of its own. The token is stored before complete, so a resumed waiter already finds it in
        // heldToken.
        const auto token = identity.find(identity_channel::kTokenKey);
        state->heldToken =
            token != identity.end() && token->is_string()
                ? std::optional<QString>(toolkit::toQString(token->get<std::string>()))
                : std::nullopt;
        result.complete(deviceId);
    } catch (...) {
        // Forgotten, so the next call starts a fresh run.
        state->initialization.reset();
        result.fail(std::current_exception());
    }
}

} // namespace

IdentityChannelSharedIdentity::IdentityChannelSharedIdentity(toolkit::BinaryMessenger &messenger,
                                                             utils::Scheduler &scheduler)
    : m_state(std::make_shared<State>(messenger, scheduler)) {}

IdentityChannelSharedIdentity::~IdentityChannelSharedIdentity() = default;

QCoro::Task<QString> IdentityChannelSharedIdentity::initializeAsync(LegacyIdentityReader reader) {
    const std::shared_ptr<State> state = m_state;
    if (state->initialization) {
        // Copied, because a failing run resets the stored optional while this caller waits. This
        // caller's reader goes unused.
        const utils::SharedCompletion<QString> pending = *state->initialization;
        co_return co_await pending.waitAsync();
    }
    const utils::SharedCompletion<QString> result;
    // Stored before the run starts: a run that fails before its first suspension clears this
    // field, and storing afterwards would put the failed completion back.
    state->initialization = result;
    [[maybe_unused]] auto running = runInitialization(state, std::move(reader), result);
    co_return co_await result.waitAsync();
}

std::optional<QString> IdentityChannelSharedIdentity::heldToken() const {
    return m_state->heldToken;
}

} // namespace lirva::app::base::config
