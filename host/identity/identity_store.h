#pragma once

#include "host/identity/identity_keychain.h"
#include "toolkit/method_call.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lirva::host::identity {

// The device's identity: the id it signs in with and the account token the
// backend issued for it. Once stored, the device id never changes.
struct Identity {
    int version = 1;
    QString deviceId;
    std::optional<QString> token;

    bool operator==(const Identity &) const = default;

    [[nodiscard]] QByteArray toJson() const;
    // Throws IdentityError::invalidRecord for anything but a valid record.
    [[nodiscard]] static Identity fromJson(const QByteArray &data);
    // {"deviceId", "token" or null}; the version stays inside the host.
    [[nodiscard]] toolkit::Value channelMap() const;
};

// Reads and writes the record through the keychain; keeps no copy, so every
// call sees what is stored now.
class IdentityStore {
public:
    explicit IdentityStore(std::shared_ptr<IdentityKeychain> keychain)
        : m_keychain(std::move(keychain)) {}

    // An unreadable record (not JSON, another version, a blank device id) is
    // replaced by a fresh one, keeping its device id where that is readable.
    [[nodiscard]] std::optional<Identity> read();
    // Returns the stored record when there is one (the arguments are then
    // ignored); otherwise stores a new one.
    Identity initialize(const std::optional<QString> &deviceId,
                        const std::optional<QString> &token);
    void setToken(const std::optional<QString> &token);

    // Performs one channel call; failures, whatever was thrown, become the
    // channel's error answers. Never throws.
    [[nodiscard]] toolkit::MethodResult handleCall(const toolkit::MethodCall &call);

private:
    Identity replaceUnreadable(const QByteArray &data);

    std::shared_ptr<IdentityKeychain> m_keychain;
    bool m_loggedReplacement = false;
};

} // namespace lirva::host::identity
