#pragma once

#include "toolkit/codec_error.h"
#include "toolkit/value.h"

#include <QtCore/QByteArray>

namespace lirva::toolkit {

// The standard binary message codec: null, booleans, 32/64-bit integers,
// doubles, texts, byte lists, typed numeric lists (decoded as plain lists),
// lists and maps. Maps must have text keys. Decoding is strict: every read is
// bounds-checked and a malformed message throws CodecError.
class StandardMessageCodec {
public:
    // Deeper nesting than this is refused rather than risking the stack.
    static constexpr int kMaxDepth = 256;

    [[nodiscard]] static QByteArray encode(const Value &value);
    [[nodiscard]] static Value decode(const QByteArray &message);

    // Building blocks for the method codec, which writes several values into
    // one message.
    static void writeValue(QByteArray &buffer, const Value &value);
    [[nodiscard]] static Value readValue(const QByteArray &buffer, qsizetype &position);
};

} // namespace lirva::toolkit
