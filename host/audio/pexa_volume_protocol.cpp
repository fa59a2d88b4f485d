/*
 * Reads and writes the companion volume protocol, in which one line holds one JSON object.
 * Incoming lines pass through decode, which checks JSON types and required keys and throws
 * PexaVolumeDecodeError; isAccepted then judges the version and the state's values as a separate
 * step. Outgoing requests are plain structs whose isValid the caller asks for itself, because
 * encodePexaVolumeRequest checks only the length of the resulting text. Nothing here keeps state
 * between calls.
 */
#include "host/audio/pexa_volume_protocol.h"

#include "utils/bounded_json.h"

#include <QtCore/QUuid>

#include <cmath>
#include <limits>

namespace lirva::host::audio {

namespace {

using Json = utils::Json;

bool isUnitVolume(double volume) {
    // -0.0 compares equal to 0 and passes.
    return std::isfinite(volume) && volume >= 0.0 && volume <= 1.0;
}

QString toQString(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStd(const QString &text) {
    // The named array keeps the UTF-8 bytes alive while the string copies them.
    const QByteArray utf8 = text.toUtf8();
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

// An optional key: absent or null is nullopt.
const Json *optionalEntry(const Json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    // Points into `object`, so it is usable only as long as that object lives unchanged.
    return &*found;
}

// A null value counts as present here and is returned; the type check that follows at the caller
// then refuses it.
const Json &requiredEntry(const Json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        throw PexaVolumeDecodeError(std::string("missing key ") + key);
    }
    return *found;
}

QString requireString(const Json &value, const char *key) {
    if (!value.is_string()) {
        throw PexaVolumeDecodeError(std::string(key) + " is not a string");
    }
    return toQString(value.get<std::string>());
}

bool requireBool(const Json &value, const char *key) {
    if (!value.is_boolean()) {
        throw PexaVolumeDecodeError(std::string(key) + " is not a boolean");
    }
    return value.get<bool>();
}

// Checks types and the device id's 32-bit range only. An empty outputId, device 0 or a volume of
// 1.5 decodes without error and is left for isValid to refuse.
PexaVolumeState decodeState(const Json &object) {
    if (!object.is_object()) {
        throw PexaVolumeDecodeError("state is not an object");
    }
    PexaVolumeState state;
    state.outputId = requireString(requiredEntry(object, "outputId"), "outputId");
    const Json &device = requiredEntry(object, "coreAudioDeviceId");
    if (device.is_number_unsigned()) {
        const auto value = device.get<std::uint64_t>();
        // Tested before the cast, which would otherwise wrap: 4294967296 would turn into device 0.
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            throw PexaVolumeDecodeError("coreAudioDeviceId out of range");
        }
        state.coreAudioDeviceId = static_cast<std::uint32_t>(value);
    } else if (device.is_number_integer() && device.get<std::int64_t>() == 0) {
        // A zero stored as a signed integer, as JSON's -0 is, still counts as 0; -1 goes on to the
        // throw.
        state.coreAudioDeviceId = 0;
    } else {
        throw PexaVolumeDecodeError("coreAudioDeviceId is not an unsigned 32-bit integer");
    }
    state.outputName = requireString(requiredEntry(object, "outputName"), "outputName");
    const Json &volume = requiredEntry(object, "volume");
    if (!volume.is_number()) {
        throw PexaVolumeDecodeError("volume is not a number");
    }
    // An integer is taken too, so a volume written as 1 becomes 1.0.
    state.volume = volume.get<double>();
    state.muted = requireBool(requiredEntry(object, "muted"), "muted");
    state.canSetVolume = requireBool(requiredEntry(object, "canSetVolume"), "canSetVolume");
    state.canMute = requireBool(requiredEntry(object, "canMute"), "canMute");
    return state;
}

} // namespace

bool PexaVolumeState::isValid() const {
    return !outputId.isEmpty() && coreAudioDeviceId != 0 && isUnitVolume(volume);
}

PexaVolumeRequest PexaVolumeRequest::get(QString requestId) {
    PexaVolumeRequest request;
    request.requestId = std::move(requestId);
    request.method = QStringLiteral("get");
    return request;
}

bool PexaVolumeRequest::isValid() const {
    if (version != 1) {
        return false;
    }
    // The limit counts UTF-8 bytes, not characters: an id of 64 two-byte letters makes 128 and
    // passes, 65 make 130 and fail.
    const qsizetype idBytes = requestId.toUtf8().size();
    if (idBytes < 1 || idBytes > kMaxRequestIdBytes) {
        return false;
    }
    // A get must carry neither volume nor muted; an outputId is not looked at.
    if (method == QLatin1String("get")) {
        return !volume && !muted;
    }
    if (method == QLatin1String("set")) {
        if (!outputId || outputId->isEmpty()) {
            return false;
        }
        // With a volume present, its range alone decides and muted may come along; without one,
        // muted must be set, so a set that changes nothing is invalid.
        if (volume) {
            return isUnitVolume(*volume);
        }
        return muted.has_value();
    }
    return false;
}

PexaVolumeMessage PexaVolumeMessage::decode(const QByteArray &line) {
    Json value;
    try {
        value = utils::BoundedJson::parse(std::string_view(line.constData(), line.size()));
    } catch (const Json::exception &error) {
        // Rethrown as the protocol's own error type, so callers of decode need not know the JSON
        // library.
        throw PexaVolumeDecodeError(std::string("not a JSON line: ") + error.what());
    }
    if (!value.is_object()) {
        throw PexaVolumeDecodeError("the line is not a JSON object");
    }
    PexaVolumeMessage message;
    const Json &version = requiredEntry(value, "version");
    // A version written as 1.0 is a floating-point number and is refused.
    if (!version.is_number_integer()) {
        throw PexaVolumeDecodeError("version is not an integer");
    }
    // Without this test an unsigned value such as 9223372036854775808 would turn negative in the
    // conversion to a signed 64-bit integer.
    if (version.is_number_unsigned() &&
        version.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
        throw PexaVolumeDecodeError("version out of range");
    }
    message.version = version.get<std::int64_t>();
    if (const Json *id = optionalEntry(value, "requestId")) {
        message.requestId = requireString(*id, "requestId");
    }
    if (const Json *state = optionalEntry(value, "state")) {
        message.state = decodeState(*state);
    }
    if (const Json *error = optionalEntry(value, "error")) {
        message.error = requireString(*error, "error");
    }
    return message;
}

// An error text does not matter here: a version 1 message with an error and no state is accepted.
bool PexaVolumeMessage::isAccepted() const {
    return version == 1 && (!state || state->isValid());
}

QString PexaVolumeFailure::text() const {
    switch (m_kind) {
    case Kind::rejected: {
        // A double-quoted literal: the reason's quotes, backslashes and
        // control characters escaped as JSON writes them.
        const std::string quoted = Json(toStd(m_detail)).dump();
        // For the reason no "x" this gives rejected("no \"x\"").
        return QStringLiteral("rejected(") + toQString(quoted) + u')';
    }
    case Kind::unavailable:
        return QStringLiteral("unavailable");
    case Kind::outputChanged:
        return QStringLiteral("outputChanged");
    case Kind::protocolError:
        return QStringLiteral("protocolError");
    case Kind::timedOut:
        return QStringLiteral("timedOut");
    case Kind::transport:
    case Kind::decoding:
        return m_detail;
    }
    return {};
}

// Unset optionals leave their key out instead of writing null. The request's isValid is not
// consulted.
std::optional<QByteArray> encodePexaVolumeRequest(const PexaVolumeRequest &request) {
    Json object = Json::object();
    object["version"] = request.version;
    object["requestId"] = toStd(request.requestId);
    object["method"] = toStd(request.method);
    if (request.outputId) {
        object["outputId"] = toStd(*request.outputId);
    }
    if (request.volume) {
        object["volume"] = *request.volume;
    }
    if (request.muted) {
        object["muted"] = *request.muted;
    }
    std::string text;
    try {
        // Invalid UTF-8 cannot come from QString; replacing keeps the writer
        // from throwing all the same.
        text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const Json::exception &) {
        return std::nullopt;
    }
    // Measured before the line feed is added, so a text of exactly 8192 bytes passes and gives a
    // line of 8193.
    if (static_cast<qsizetype>(text.size()) > kPexaVolumeMaxLineBytes) {
        return std::nullopt;
    }
    QByteArray line(text.data(), static_cast<qsizetype>(text.size()));
    line.append('\n');
    return line;
}

QString newPexaVolumeRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace lirva::host::audio
