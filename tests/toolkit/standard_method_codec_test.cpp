/*
 * Checks how method calls and their answers are laid over the message format. A call is a method
 * name followed by its arguments; an answer is a tag byte, 00 for success and 01 for an error,
 * followed by the result or by code, message and details. An answer with no bytes at all means not
 * implemented. Handmade envelopes then check that a missing, surplus or wrongly typed part raises
 * CodecError.
 */
#include "toolkit/standard_method_codec.h"

#include "toolkit/codec_error.h"

#include <gtest/gtest.h>

namespace lirva::toolkit {
namespace {

TEST(StandardMethodCodec, MethodCallRoundTrip) {
    const MethodCall call{QStringLiteral("play"),
                          Value::object({{"ids", Value::array({"1", "2"})}, {"play", true}})};
    const MethodCall decoded =
        StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
    EXPECT_EQ(decoded.method, call.method);
    EXPECT_EQ(decoded.arguments, call.arguments);
}

TEST(StandardMethodCodec, EnvelopesRoundTrip) {
    // std::get throws if the envelope decodes to another kind of result, so this checks the kind
    // as well as the value.
    EXPECT_EQ(std::get<Value>(StandardMethodCodec::decodeEnvelope(
                  StandardMethodCodec::encodeSuccessEnvelope(2.5))),
              Value(2.5));

    const MethodError error{QStringLiteral("bad_args"), QStringLiteral("ids missing"),
                            Value::object({{"n", 1}})};
    EXPECT_EQ(std::get<MethodError>(StandardMethodCodec::decodeEnvelope(
                  StandardMethodCodec::encodeErrorEnvelope(error))),
              error);

    // A missing message has to come back missing, not as an empty text, and null details as null.
    const MethodError withoutMessage{QStringLiteral("x"), std::nullopt, nullptr};
    EXPECT_EQ(std::get<MethodError>(StandardMethodCodec::decodeEnvelope(
                  StandardMethodCodec::encodeErrorEnvelope(withoutMessage))),
              withoutMessage);
}

TEST(StandardMethodCodec, EmptyReplyIsNotImplemented) {
    // A messenger without a handler also answers with no bytes, so both situations read alike to
    // the caller.
    EXPECT_TRUE(
        std::holds_alternative<NotImplemented>(StandardMethodCodec::decodeEnvelope(QByteArray())));
    EXPECT_TRUE(StandardMethodCodec::encodeResult(NotImplemented{}).isEmpty());
}

TEST(StandardMethodCodec, AcceptsAnErrorWithAStackTrace) {
    QByteArray envelope = StandardMethodCodec::encodeErrorEnvelope(
        MethodError{QStringLiteral("e"), std::nullopt, nullptr});
    // These bytes are the text "t", a fourth field after code, message and details. An error may
    // carry it, while a success envelope with bytes left over is refused.
    envelope.append(QByteArray::fromHex("070174"));
    EXPECT_EQ(std::get<MethodError>(StandardMethodCodec::decodeEnvelope(envelope)).code,
              QStringLiteral("e"));
}

struct MalformedEnvelopeCase {
    const char *name;
    const char *hex;
};

class MalformedEnvelope : public ::testing::TestWithParam<MalformedEnvelopeCase> {};

TEST_P(MalformedEnvelope, IsACodecError) {
    EXPECT_THROW(
        static_cast<void>(StandardMethodCodec::decodeEnvelope(QByteArray::fromHex(GetParam().hex))),
        CodecError);
}

// "00" has a tag but no value, and "000000" has one byte after its null. The next two put the
// integer 1 where the code or the message belongs; a message may be text or null only.
// "0107016500" holds code "e" and a null message, then ends before the details.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedEnvelope,
    ::testing::Values(MalformedEnvelopeCase{"unknownTag", "0200"},
                      MalformedEnvelopeCase{"successWithoutValue", "00"},
                      MalformedEnvelopeCase{"successWithTrailingBytes", "000000"},
                      MalformedEnvelopeCase{"errorCodeNotText", "010301000000"},
                      MalformedEnvelopeCase{"errorMessageNotText", "01070165"
                                                                   "0301000000"
                                                                   "00"},
                      MalformedEnvelopeCase{"errorTruncated", "0107016500"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StandardMethodCodec, MalformedCallIsACodecError) {
    // An integer stands where the method name belongs. The second message has the name "p" but no
    // arguments; a call without arguments must still write a null.
    EXPECT_THROW(
        static_cast<void>(StandardMethodCodec::decodeMethodCall(QByteArray::fromHex("0301000000"))),
        CodecError);
    EXPECT_THROW(
        static_cast<void>(StandardMethodCodec::decodeMethodCall(QByteArray::fromHex("070170"))),
        CodecError);
}

} // namespace
} // namespace lirva::toolkit
