#pragma once

#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lirva::toolkit {
class BinaryMessenger;
}

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::base::config {

// The host answered without a usable identity.
class SharedIdentityFormatError : public std::runtime_error {
public:
    explicit SharedIdentityFormatError(const char *what) : std::runtime_error(what) {}
};

// What an earlier installation kept: its device id and account token.
struct LegacyIdentity {
    std::optional<QString> deviceId;
    std::optional<QString> token;
};
using LegacyIdentityReader = std::function<QCoro::Task<LegacyIdentity>()>;

// The device identity the host keeps for the application.
class SharedIdentity {
public:
    virtual ~SharedIdentity() = default;
    // The device id; hands the legacy pair to the host only when the host has
    // no identity yet. Concurrent callers share one run; a failed run is
    // forgotten so the next call starts again.
    [[nodiscard]] virtual QCoro::Task<QString> initializeAsync(LegacyIdentityReader reader) = 0;
    // The account token the host said it holds in its last answer; none when
    // it holds none (it may have no safe place for one) or has not answered.
    [[nodiscard]] virtual std::optional<QString> heldToken() const { return std::nullopt; }
};

// Over the "/identity" channel: "read", then "initialize" with
// {"deviceId", "token"} when the host answers nothing. Each call is bounded
// by its limit on `scheduler`; a call past it fails the run with
// toolkit::channels::ChannelTimeoutError.
class IdentityChannelSharedIdentity final : public SharedIdentity {
public:
    IdentityChannelSharedIdentity(toolkit::BinaryMessenger &messenger, utils::Scheduler &scheduler);
    ~IdentityChannelSharedIdentity() override;

    [[nodiscard]] QCoro::Task<QString> initializeAsync(LegacyIdentityReader reader) override;
    [[nodiscard]] std::optional<QString> heldToken() const override;

    struct State;

private:
    // Shared with a running initialisation, which may outlive this object.
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::base::config
