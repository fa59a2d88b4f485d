#pragma once

#include "app/base/config/shared_identity.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::toolkit {
class BinaryMessenger;
}

namespace lirva::toolkit::channels {
class BoundedMethodChannel;
}

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::auth::lirva {

// The app's side of the host's "/identity" channel: the device id once per
// process, then the account token, read and written straight through so the
// host's secret store stays the only place it is kept.
class MacosSharedIdentity final : public base::config::SharedIdentity {
public:
    // The calls' time limits run on `scheduler`.
    MacosSharedIdentity(toolkit::BinaryMessenger &messenger, utils::Scheduler &scheduler);
    ~MacosSharedIdentity() override;

    [[nodiscard]] QCoro::Task<QString>
    initializeAsync(base::config::LegacyIdentityReader reader) override;
    [[nodiscard]] std::optional<QString> heldToken() const override;

    // "read": the host's token or none. Throws SharedIdentityFormatError
    // "Missing shared device identity" without a usable device id and
    // "Invalid shared identity token" for a token that is not text; a
    // channel error (a time-out among them) reaches the caller unchanged.
    [[nodiscard]] QCoro::Task<std::optional<QString>> readToken();
    // "setToken" with {"token": token}; none asks the host to forget it.
    [[nodiscard]] QCoro::Task<void> writeToken(std::optional<QString> token);

private:
    std::shared_ptr<toolkit::channels::BoundedMethodChannel> m_channel;
    base::config::IdentityChannelSharedIdentity m_initialization;
};

} // namespace lirva::app::auth::lirva
