/*
 * Turns the arguments of the identity calls into maps and back. Both toMap functions write an
 * absent value as an explicit null, but only SetTokenArgs insists on finding its entry again when
 * reading.
 */
#include "toolkit/channels/identity_methods.h"

#include "toolkit/channels/argument_readers.h"

namespace lirva::toolkit::channels::identity {

namespace {
constexpr std::array<const char *, kMethodCount> kAll{kRead, kInitialize, kSetToken};
} // namespace

const std::array<const char *, kMethodCount> &allMethods() {
    return kAll;
}

Value InitializeArgs::toMap() const {
    Value map = Value::object();
    map[kDeviceIdKey] = args::optionalTextValue(deviceId);
    map[kTokenKey] = args::optionalTextValue(token);
    return map;
}

std::optional<InitializeArgs> InitializeArgs::fromMap(const Value &map) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    return InitializeArgs{args::text(map, kDeviceIdKey), args::text(map, kTokenKey)};
}

Value SetTokenArgs::toMap() const {
    Value map = Value::object();
    map[kTokenKey] = args::optionalTextValue(token);
    return map;
}

std::optional<SetTokenArgs> SetTokenArgs::fromMap(const Value &map) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    // Looked up directly because args::text gives nullopt for a missing key, a null and a wrong
    // kind alike. Here {"token": null} is a valid request, while {} and {"token": 5} are refused.
    const auto token = map.find(kTokenKey);
    if (token == map.end()) {
        return std::nullopt;
    }
    if (token->is_null()) {
        return SetTokenArgs{};
    }
    if (!token->is_string()) {
        return std::nullopt;
    }
    return SetTokenArgs{toQString(token->get<std::string>())};
}

} // namespace lirva::toolkit::channels::identity
