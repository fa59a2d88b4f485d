#pragma once

#include <QtCore/QByteArray>

#include <optional>
#include <stdexcept>

namespace lirva::host::identity {

// Why an identity operation failed. The channel reports a keychain failure
// with its status and every other failure as "identity unavailable".
class IdentityError : public std::runtime_error {
public:
    enum class Kind {
        Keychain,
        InvalidRecord,
        NotInitialized
    };

    static IdentityError keychain(qint32 status) { return {Kind::Keychain, status}; }
    static IdentityError invalidRecord() { return {Kind::InvalidRecord, 0}; }
    static IdentityError notInitialized() { return {Kind::NotInitialized, 0}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] qint32 status() const { return m_status; }

private:
    IdentityError(Kind kind, qint32 status)
        : std::runtime_error("shared identity unavailable"), m_kind(kind), m_status(status) {}
    Kind m_kind;
    qint32 m_status;
};

// Status codes of keychain failures that are ours rather than the backend's
// (whose own codes are small positive numbers).
namespace keychain_status {
// The secret store did not answer in time (a slow unlock prompt, a hung
// daemon). Nothing is decided from it: the next call asks again.
inline constexpr qint32 kTimedOut = -1;
// The store cannot keep an account token: there is no secret store.
inline constexpr qint32 kNoSecretStore = -2;
} // namespace keychain_status

// Where the one identity record of this device lives. Calls block; the store
// runs them on its own serial worker, never on the main thread.
class IdentityKeychain {
public:
    virtual ~IdentityKeychain() = default;
    // None when there is no item.
    [[nodiscard]] virtual std::optional<QByteArray> read() = 0;
    // True when created, false when an item already existed.
    virtual bool add(const QByteArray &data) = 0;
    // Replaces the data of the existing item; fails when there is none.
    virtual void update(const QByteArray &data) = 0;
    // Whether an account token given to this keychain is kept. A keychain
    // that cannot keep one must never claim to hold it.
    [[nodiscard]] virtual bool keepsToken() const { return true; }
};

} // namespace lirva::host::identity
