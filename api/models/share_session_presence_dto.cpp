/*
 * Reads and writes session presence reports with hand-written field handling. Reading treats a
 * missing or null field as empty but throws when a field has the wrong kind, and counts given as
 * fractions or beyond the 64-bit range get their own treatment. Writing puts out all seven keys,
 * with null for empty values. Hashing, text and equality are left to the shared helpers.
 */
#include "api/models/share_session_presence_dto.h"

#include <cmath>
#include <limits>

namespace lirva::api::models {

namespace {

// Being noreturn, it can end readCount without a return statement after it.
[[noreturn]] void throwWrongKind(std::string_view field, const char *wanted) {
    throw ModelReadError(ModelReadError::Kind::WrongKind,
                         std::string(ShareSessionPresenceDto::kTypeName), std::string(field),
                         std::string("expected ") + wanted);
}

// The result points into `object`, so it is valid only while that object lives unchanged.
const Json *entryOf(const Json &object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<bool> readFlag(const Json &object, std::string_view key) {
    const Json *entry = entryOf(object, key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    if (!entry->is_boolean()) {
        throwWrongKind(key, "a boolean");
    }
    return entry->get<bool>();
}

std::optional<qint64> readCount(const Json &object, std::string_view key) {
    const Json *entry = entryOf(object, key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    if (entry->is_number_float()) {
        // Drops the fraction toward zero: 3.9 becomes 3 and -0.5 becomes 0.
        const double value = std::trunc(entry->get<double>());
        // A count no integer can hold is as unreadable as a text count.
        if (!std::isfinite(value) || value < -9.2e18 || value > 9.2e18) {
            throwWrongKind(key, "a finite number");
        }
        // The limits of 9.2e18 lie just inside the qint64 range of about 9.22e18, so this cast
        // cannot overflow.
        return static_cast<qint64>(value);
    }
    if (auto value = detail::readInteger(*entry)) {
        return value;
    }
    // An unsigned number that readInteger did not yield is capped at 9223372036854775807 instead
    // of being refused.
    if (entry->is_number_unsigned()) {
        return std::numeric_limits<qint64>::max();
    }
    throwWrongKind(key, "a number");
}

std::optional<QString> readVisibility(const Json &object, std::string_view key) {
    const Json *entry = entryOf(object, key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    if (!entry->is_string()) {
        throwWrongKind(key, "a text");
    }
    return detail::readText(*entry);
}

template <class T>
Json nullable(const std::optional<T> &value) {
    // A default Json is null, so an empty value still gets its key in the output.
    return value.has_value() ? detail::writeValue(*value) : Json();
}

} // namespace

// A value that is not an object gives an empty result without throwing. Within an object, the
// first field of the wrong kind throws, so no partly filled report is returned.
std::optional<ShareSessionPresenceDto> ShareSessionPresenceDto::fromJson(const Json &value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    ShareSessionPresenceDto report;
    report.hostOnline = readFlag(value, "hostOnline");
    report.requiresHostObservation = readFlag(value, "requiresHostObservation");
    report.remoteControllers = readCount(value, "remoteControllers");
    report.listeningControllers = readCount(value, "listeningControllers");
    report.listeners = readCount(value, "listeners");
    report.connectedClients = readCount(value, "connectedClients");
    report.visibility = readVisibility(value, "visibility");
    return report;
}

std::vector<ShareSessionPresenceDto> ShareSessionPresenceDto::listFromJson(const Json &value) {
    return detail::readModelList<ShareSessionPresenceDto>(value, {}, {});
}

Json ShareSessionPresenceDto::toJson() const {
    Json json = Json::object();
    // Appending to the underlying sequence keeps the keys in the order written here. It does not
    // look for an existing key, so add each one once.
    auto &object = json.get_ref<Json::object_t &>();
    object.emplace_back("hostOnline", nullable(hostOnline));
    object.emplace_back("requiresHostObservation", nullable(requiresHostObservation));
    object.emplace_back("remoteControllers", nullable(remoteControllers));
    object.emplace_back("listeningControllers", nullable(listeningControllers));
    object.emplace_back("listeners", nullable(listeners));
    object.emplace_back("connectedClients", nullable(connectedClients));
    object.emplace_back("visibility", nullable(visibility));
    return json;
}

std::size_t ShareSessionPresenceDto::hashCode() const noexcept {
    return detail::hashModel(*this);
}

QString ShareSessionPresenceDto::toString() const {
    return detail::modelText(*this);
}

bool operator==(const ShareSessionPresenceDto &a, const ShareSessionPresenceDto &b) {
    return detail::equalModels(a, b);
}

} // namespace lirva::api::models
