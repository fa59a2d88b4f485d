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
};

} // namespace lirva::host::identity
