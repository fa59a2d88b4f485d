#pragma once

#include "toolkit/method_call.h"

#include <QtCore/QByteArray>

namespace lirva::toolkit {

// Method calls and their answers over the standard message codec:
//   call     = text(method) value(arguments)
//   success  = 0x00 value
//   error    = 0x01 text(code) text-or-null(message) value(details) [text-or-null(stack trace)]
//   not implemented = the empty message
class StandardMethodCodec {
public:
    [[nodiscard]] static QByteArray encodeMethodCall(const MethodCall &call);
    [[nodiscard]] static MethodCall decodeMethodCall(const QByteArray &message);

    [[nodiscard]] static QByteArray encodeSuccessEnvelope(const Value &result);
    [[nodiscard]] static QByteArray encodeErrorEnvelope(const MethodError &error);
    [[nodiscard]] static QByteArray encodeResult(const MethodResult &result);
    // An empty message decodes as NotImplemented.
    [[nodiscard]] static MethodResult decodeEnvelope(const QByteArray &envelope);
};

} // namespace lirva::toolkit
