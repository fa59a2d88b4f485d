// A channel message is decoded as a value, a method call and an answer
// envelope. Whatever decodes must encode again to a message that decodes to
// the same value; anything else must be refused with CodecError.
#include "tests/fuzz/support/fuzz_input.h"
#include "toolkit/codec_error.h"
#include "toolkit/standard_message_codec.h"
#include "toolkit/standard_method_codec.h"

#include <cstdlib>

using lirva::toolkit::CodecError;
using lirva::toolkit::StandardMessageCodec;
using lirva::toolkit::StandardMethodCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray message = lirva::fuzz::toBytes(data, size);
    try {
        const auto value = StandardMessageCodec::decode(message);
        const auto again = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
        // NaN never equals itself; compare the encodings instead.
        if (StandardMessageCodec::encode(again) != StandardMessageCodec::encode(value)) {
            std::abort();
        }
    } catch (const CodecError &) {
    }
    try {
        (void)StandardMethodCodec::decodeMethodCall(message);
    } catch (const CodecError &) {
    }
    try {
        (void)StandardMethodCodec::decodeEnvelope(message);
    } catch (const CodecError &) {
    }
    return 0;
}
