#include "host/identity/identity_store.h"

#include "toolkit/channels/identity_methods.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUuid>

namespace lirva::host::identity {

namespace {

Q_LOGGING_CATEGORY(lcIdentityStore, "lirva.host.identity")

using toolkit::Value;
namespace identity_channel = toolkit::channels::identity;

QString newDeviceId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// The device id of a record that is otherwise unreadable (another version,
// a token of the wrong kind), when it still has a usable one.
std::optional<QString> salvagedDeviceId(const QByteArray &data) {
    const Value object =
        Value::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto deviceId = object.find("deviceId");
    if (deviceId == object.end() || !deviceId->is_string()) {
        return std::nullopt;
    }
    const QString text = toolkit::toQString(deviceId->get<std::string>()).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

QString trimmed(const QString &text) {
    return text.trimmed();
}

toolkit::MethodError channelError(const IdentityError &error) {
    if (error.kind() == IdentityError::Kind::Keychain) {
        return {QStringLiteral("identity_keychain"),
                QStringLiteral("Shared identity Keychain operation failed"), Value(error.status())};
    }
    return {QStringLiteral("identity_unavailable"),
            QStringLiteral("Shared identity is missing or invalid"), nullptr};
}

} // namespace

QByteArray Identity::toJson() const {
    Value object = Value::object();
    object["version"] = version;
    object["deviceId"] = toolkit::toStdString(deviceId);
    if (token) {
        object["token"] = toolkit::toStdString(*token);
    }
    const std::string text = object.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

Identity Identity::fromJson(const QByteArray &data) {
    const Value object =
        Value::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (!object.is_object()) {
        throw IdentityError::invalidRecord();
    }
    const auto version = object.find("version");
    const auto deviceId = object.find("deviceId");
    if (version == object.end() || !version->is_number_integer() || deviceId == object.end() ||
        !deviceId->is_string()) {
        throw IdentityError::invalidRecord();
    }
    Identity identity;
    identity.version = static_cast<int>(version->get<std::int64_t>());
    identity.deviceId = toolkit::toQString(deviceId->get<std::string>());
    if (const auto token = object.find("token"); token != object.end() && !token->is_null()) {
        if (!token->is_string()) {
            throw IdentityError::invalidRecord();
        }
        identity.token = toolkit::toQString(token->get<std::string>());
    }
    return identity;
}

toolkit::Value Identity::channelMap() const {
    Value map = Value::object();
    map[identity_channel::kDeviceIdKey] = toolkit::toStdString(deviceId);
    map[identity_channel::kTokenKey] = token ? Value(toolkit::toStdString(*token)) : Value(nullptr);
    return map;
}

std::optional<Identity> IdentityStore::read() {
    const auto data = m_keychain->read();
    if (!data) {
        return std::nullopt;
    }
    try {
        Identity identity = Identity::fromJson(*data);
        if (identity.version != 1 || trimmed(identity.deviceId).isEmpty()) {
            throw IdentityError::invalidRecord();
        }
        if (identity.token && !m_keychain->keepsToken()) {
            identity.token.reset();
        }
        return identity;
    } catch (const IdentityError &) {
        return replaceUnreadable(*data);
    }
}

Identity IdentityStore::replaceUnreadable(const QByteArray &data) {
    // An unreadable record would fail every start of the app, for good. A
    // fresh record (with the old device id where it can still be read) lets
    // it start; the account token of the old record is not trusted and the
    // user signs in again.
    Identity fresh;
    const std::optional<QString> kept = salvagedDeviceId(data);
    fresh.deviceId = kept ? *kept : newDeviceId();
    m_keychain->update(fresh.toJson());
    if (!m_loggedReplacement) {
        m_loggedReplacement = true;
        // Never the record itself: it may hold the token.
        qCWarning(lcIdentityStore).noquote()
            << "the stored device identity could not be read and was replaced;"
            << (kept ? "the device id was kept" : "a new device id was made");
    }
    return fresh;
}

Identity IdentityStore::initialize(const std::optional<QString> &deviceId,
                                   const std::optional<QString> &token) {
    if (auto existing = read()) {
        return *existing;
    }
    Identity fresh;
    if (deviceId && !trimmed(*deviceId).isEmpty()) {
        fresh.deviceId = trimmed(*deviceId);
        // Only a keychain that keeps the token may answer that it holds it:
        // the app drops its own copy once the answer says so.
        if (m_keychain->keepsToken()) {
            fresh.token = token;
        }
    } else {
        // A token without a usable device id belongs to nobody: drop it.
        fresh.deviceId = newDeviceId();
    }
    if (m_keychain->add(fresh.toJson())) {
        return fresh;
    }
    // Someone stored a record between our read and our add: theirs wins.
    if (auto existing = read()) {
        return *existing;
    }
    throw IdentityError::notInitialized();
}

void IdentityStore::setToken(const std::optional<QString> &token) {
    const auto existing = read();
    if (!existing) {
        throw IdentityError::notInitialized();
    }
    if (token && !m_keychain->keepsToken()) {
        // Saying yes would lose the token at the next start without a word.
        throw IdentityError::keychain(keychain_status::kNoSecretStore);
    }
    Identity updated = *existing;
    updated.token = token;
    m_keychain->update(updated.toJson());
}

toolkit::MethodResult IdentityStore::handleCall(const toolkit::MethodCall &call) {
    try {
        if (call.method == QLatin1String(identity_channel::kRead)) {
            const auto identity = read();
            return identity ? identity->channelMap() : Value(nullptr);
        }
        if (call.method == QLatin1String(identity_channel::kInitialize)) {
            const auto legacy = identity_channel::InitializeArgs::fromMap(call.arguments);
            if (!legacy) {
                throw IdentityError::invalidRecord();
            }
            return initialize(legacy->deviceId, legacy->token).channelMap();
        }
        if (call.method == QLatin1String(identity_channel::kSetToken)) {
            const auto change = identity_channel::SetTokenArgs::fromMap(call.arguments);
            if (!change) {
                throw IdentityError::invalidRecord();
            }
            setToken(change->token);
            return Value(nullptr);
        }
        return toolkit::NotImplemented{};
    } catch (const IdentityError &error) {
        return channelError(error);
    } catch (...) {
        // Anything else a keychain backend throws, std::exception or not: the
        // call runs on the store's worker, where nothing may escape.
        return channelError(IdentityError::invalidRecord());
    }
}

} // namespace lirva::host::identity
