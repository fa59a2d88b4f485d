#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::auth::lirva {

class MacosSharedIdentity;

// The app's own secret store, used where the host's shared identity is not
// (the test environments).
class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> readAsync(QString key) = 0;
    // None removes the key.
    [[nodiscard]] virtual QCoro::Task<void> writeAsync(QString key,
                                                       std::optional<QString> value) = 0;
};

// Kept for the life of the process only: the test environments must never
// touch the user's real secret store.
class MemorySecureStorage final : public SecureStorage {
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> readAsync(QString key) override;
    [[nodiscard]] QCoro::Task<void> writeAsync(QString key, std::optional<QString> value) override;

private:
    std::map<QString, QString> m_values;
};

// Where the account token persists: the host's keychain item through the
// shared identity, else the app's secure storage under "token". Never a
// cache database or a settings file.
class AuthLirvaRepository {
public:
    static constexpr auto kKey = "token";
    static constexpr auto kTag = "AuthLirvaRepository";

    AuthLirvaRepository(std::shared_ptr<MacosSharedIdentity> sharedIdentity,
                        std::shared_ptr<SecureStorage> storage, utils::Logger &logger);

    [[nodiscard]] bool hasSharedIdentity() const { return m_state->sharedIdentity != nullptr; }

    [[nodiscard]] QCoro::Task<std::optional<QString>> getToken();
    // None removes it. When the host has no secret store to keep it in
    // (its "identity_keychain" error), the token is kept in memory until the
    // app quits instead of failing the sign-in it came from.
    [[nodiscard]] QCoro::Task<void> setToken(std::optional<QString> token);

    [[nodiscard]] QString toString() const { return QString::fromLatin1(kTag); }

    struct State {
        std::shared_ptr<MacosSharedIdentity> sharedIdentity;
        std::shared_ptr<SecureStorage> storage;
        utils::Logger *logger;
        // Only while the host refuses to keep the token.
        std::optional<QString> sessionToken;
    };

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::lirva
