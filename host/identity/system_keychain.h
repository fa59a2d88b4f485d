#pragma once

#include "host/identity/identity_keychain.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace lirva::host::identity {

// The desktop's secret store (Secret Service through QtKeychain): one item,
// service "<application id>.identity", key "identity.v1". Status codes in
// errors are QtKeychain's error values, or keychain_status::kTimedOut when
// the store did not answer within kTimeoutMs.
class SecretServiceKeychain final : public IdentityKeychain {
public:
    static constexpr auto kAccount = "identity.v1";
    static constexpr int kTimeoutMs = 15'000;

    explicit SecretServiceKeychain(QString service, int timeoutMs = kTimeoutMs)
        : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

    std::optional<QByteArray> read() override;
    bool add(const QByteArray &data) override;
    void update(const QByteArray &data) override;

private:
    QString m_service;
    int m_timeoutMs;
};

// Where there is no secret store (a bare session without Secret Service),
// the device id is kept in a file only the user can read. The account token
// is never written in the clear, so this keychain holds none at all: it
// says so (keepsToken() is false) rather than pretend for one session.
class DeviceFileKeychain final : public IdentityKeychain {
public:
    explicit DeviceFileKeychain(QString path) : m_path(std::move(path)) {}

    std::optional<QByteArray> read() override;
    bool add(const QByteArray &data) override;
    void update(const QByteArray &data) override;
    [[nodiscard]] bool keepsToken() const override { return false; }

private:
    void write(const QByteArray &data);

    QString m_path;
};

// Whether a Secret Service exists on the session bus (running or
// activatable). No session bus means none.
[[nodiscard]] bool secretServiceOnSessionBus();

// Uses the secret store whenever one exists on the bus, and the device file
// only where none does. A secret store that fails or is slow is reported as
// such and asked again on the next call; it never sends the identity to the
// file. A record found only in the file (written in a session without a
// secret store) is the one read, and is copied into the secret store, so the
// device id stays the same whichever store answers.
class ResilientKeychain final : public IdentityKeychain {
public:
    ResilientKeychain(std::unique_ptr<IdentityKeychain> primary,
                      std::unique_ptr<IdentityKeychain> fallback,
                      std::function<bool()> primaryExists = &secretServiceOnSessionBus)
        : m_primary(std::move(primary))
        , m_fallback(std::move(fallback))
        , m_primaryExists(std::move(primaryExists)) {}

    std::optional<QByteArray> read() override;
    bool add(const QByteArray &data) override;
    void update(const QByteArray &data) override;
    [[nodiscard]] bool keepsToken() const override;

private:
    bool usePrimary();

    std::unique_ptr<IdentityKeychain> m_primary;
    std::unique_ptr<IdentityKeychain> m_fallback;
    std::function<bool()> m_primaryExists;
    // The answer of the last look at the bus; every call looks again.
    bool m_lastUsedPrimary = true;
    bool m_warnedNoStore = false;
};

} // namespace lirva::host::identity
