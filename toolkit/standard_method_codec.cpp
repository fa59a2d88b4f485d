/*
 * Packs method calls and replies into single messages, and unpacks them, by passing one buffer
 * through successive StandardMessageCodec::writeValue or readValue calls. Decoding carries one
 * running position from value to value, so the reads must follow the order of the writes, and
 * expectEnd then refuses leftover bytes. A reply is told apart by its first byte, or by having no
 * bytes at all. Malformed input ends in a CodecError.
 */
#include "toolkit/standard_method_codec.h"

#include "toolkit/standard_message_codec.h"

namespace lirva::toolkit {

namespace {

constexpr char kSuccess = 0;
constexpr char kError = 1;

void expectEnd(const QByteArray &message, qsizetype position) {
    if (position != message.size()) {
        throw CodecError("message has trailing bytes");
    }
}

// Null becomes nullopt, which keeps an absent text distinct from an empty one. `what` names the
// field in the error thrown for any other kind.
std::optional<QString> optionalText(const Value &value, const char *what) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        throw CodecError(std::string(what) + " is not a text");
    }
    return toQString(value.get<std::string>());
}

} // namespace

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call) {
    QByteArray buffer;
    StandardMessageCodec::writeValue(buffer, toStdString(call.method));
    StandardMessageCodec::writeValue(buffer, call.arguments);
    return buffer;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray &message) {
    qsizetype position = 0;
    const Value method = StandardMessageCodec::readValue(message, position);
    if (!method.is_string()) {
        throw CodecError("method name is not a text");
    }
    Value arguments = StandardMessageCodec::readValue(message, position);
    expectEnd(message, position);
    return MethodCall{toQString(method.get<std::string>()), std::move(arguments)};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const Value &result) {
    QByteArray buffer;
    // The tag must be in the buffer before the value, since writeValue pads doubles by their
    // position in the whole buffer: a lone double has its type byte at 1, zeros at 2 to 7 and its
    // number from 8.
    buffer.append(kSuccess);
    StandardMessageCodec::writeValue(buffer, result);
    return buffer;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const MethodError &error) {
    QByteArray buffer;
    buffer.append(kError);
    StandardMessageCodec::writeValue(buffer, toStdString(error.code));
    StandardMessageCodec::writeValue(buffer, error.message ? Value(toStdString(*error.message))
                                                           : Value(nullptr));
    StandardMessageCodec::writeValue(buffer, error.details);
    return buffer;
}

QByteArray StandardMethodCodec::encodeResult(const MethodResult &result) {
    if (const auto *value = std::get_if<Value>(&result)) {
        return encodeSuccessEnvelope(*value);
    }
    if (const auto *error = std::get_if<MethodError>(&result)) {
        return encodeErrorEnvelope(*error);
    }
    // A result holding neither a value nor an error becomes the empty message, which
    // decodeEnvelope turns back into NotImplemented.
    return {};
}

MethodResult StandardMethodCodec::decodeEnvelope(const QByteArray &envelope) {
    if (envelope.isEmpty()) {
        return NotImplemented{};
    }
    // Reading starts past the tag but in the whole envelope, so padding is counted from the same
    // origin as in writing.
    qsizetype position = 1;
    const char tag = envelope.at(0);
    if (tag == kSuccess) {
        Value value = StandardMessageCodec::readValue(envelope, position);
        expectEnd(envelope, position);
        return value;
    }
    if (tag != kError) {
        throw CodecError("envelope of an unknown kind");
    }
    const Value code = StandardMessageCodec::readValue(envelope, position);
    if (!code.is_string()) {
        throw CodecError("error code is not a text");
    }
    const Value message = StandardMessageCodec::readValue(envelope, position);
    Value details = StandardMessageCodec::readValue(envelope, position);
    // Bytes left after the details are read as one more value, which must be a text or null;
    // expectEnd refuses whatever follows it.
    if (position < envelope.size()) {
        // Newer peers append a stack trace; we accept and drop it.
        const Value trace = StandardMessageCodec::readValue(envelope, position);
        static_cast<void>(optionalText(trace, "stack trace"));
    }
    expectEnd(envelope, position);
    return MethodError{toQString(code.get<std::string>()), optionalText(message, "error message"),
                       std::move(details)};
}

} // namespace lirva::toolkit
