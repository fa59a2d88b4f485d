#pragma once

#include "app/auth/lirva/auth_lirva_repository.h"

#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>

namespace lirva::toolkit {
class BinaryMessenger;
class MethodChannel;
} // namespace lirva::toolkit

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::auth::sign_in {

// The app's credentials in the desktop's secret store, through the host's
// "secure_storage" plugin. Where the desktop has no secret store the host
// refuses to keep them, and they are kept in memory until the app quits
// instead (never in a file): the user signs in again at the next start.
// Every call is bounded; a store that does not answer in time fails the call.
class HostSecureStorage final : public auth::lirva::SecureStorage {
public:
    static constexpr auto kTag = "HostSecureStorage";
    // The host's own keychain jobs give up after 15 s; this is the app's
    // bound on the whole call.
    static constexpr qint64 kCallTimeoutMs = 20'000;

    HostSecureStorage(toolkit::BinaryMessenger &messenger, utils::Scheduler &scheduler,
                      utils::Logger &logger);
    ~HostSecureStorage() override;

    [[nodiscard]] QCoro::Task<std::optional<QString>> readAsync(QString key) override;
    [[nodiscard]] QCoro::Task<void> writeAsync(QString key, std::optional<QString> value) override;

    // True once the host said it has no secret store to keep a value in.
    [[nodiscard]] bool keepsInMemory() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::sign_in
