#pragma once

#include "host/identity/identity_keychain.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::host::identity {

// The desktop's secret store (Secret Service through QtKeychain): one item,
// service "<application id>.identity", key "identity.v1". Status codes in
// errors are QtKeychain's error values.
class SecretServiceKeychain final : public IdentityKeychain {
public:
    static constexpr auto kAccount = "identity.v1";
    static constexpr int kTimeoutMs = 15'000;

    explicit SecretServiceKeychain(QString service) : m_service(std::move(service)) {}

    std::optional<QByteArray> read() override;
    bool add(const QByteArray &data) override;
    void update(const QByteArray &data) override;

private:
    QString m_service;
};

// Where there is no secret store (a bare session without Secret Service),
// the device id is kept in a file only the user can read, and the account
// token only in memory: it is never written in the clear, at the price of
// signing in again after a restart.
class DeviceFileKeychain final : public IdentityKeychain {
public:
    explicit DeviceFileKeychain(QString path) : m_path(std::move(path)) {}

    std::optional<QByteArray> read() override;
    bool add(const QByteArray &data) override;
    void update(const QByteArray &data) override;

private:
    void write(const QByteArray &data);

    QString m_path;
    std::optional<QByteArray> m_session;
};

// Uses the secret store; when the first call finds that no secret store
// exists at all, moves to the fallback for the rest of the process.
class ResilientKeychain final : public IdentityKeychain {
public:
    ResilientKeychain(std::unique_ptr<IdentityKeychain> primary,
                      std::unique_ptr<IdentityKeychain> fallback)
        : m_primary(std::move(primary)), m_fallback(std::move(fallback)) {}

    std::optional<QByteArray> read() override;
    bool add(const QByteArray &data) override;
    void update(const QByteArray &data) override;

private:
    template <typename Fn>
    auto run(Fn fn);

    std::unique_ptr<IdentityKeychain> m_primary;
    std::unique_ptr<IdentityKeychain> m_fallback;
    bool m_usePrimary = true;
    bool m_probed = false;
};

} // namespace lirva::host::identity
