/*
 * Checks the line protocol without any socket: which requests are valid, how they are written as
 * JSON lines, how messages are decoded, how failures are worded and how a byte stream is cut into
 * lines. Encoding reports a refusal through an empty result, decoding through an exception.
 * PexaVolumeFrames keeps unfinished input between calls to append, so the order of the calls
 * within a frames test matters.
 */
#include "host/audio/pexa_volume_frames.h"
#include "host/audio/pexa_volume_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using lirva::host::audio::encodePexaVolumeRequest;
using lirva::host::audio::PexaVolumeDecodeError;
using lirva::host::audio::PexaVolumeFailure;
using lirva::host::audio::PexaVolumeFrames;
using lirva::host::audio::PexaVolumeMessage;
using lirva::host::audio::PexaVolumeRequest;

struct ProtocolRequestCase {
    const char *name;
    PexaVolumeRequest request;
    bool valid;
};

// The default id and output are valid, so a case names only what it wants to break.
PexaVolumeRequest protocolSet(std::optional<double> volume, std::optional<bool> muted,
                              QString id = QStringLiteral("A"),
                              QString output = QStringLiteral("o")) {
    PexaVolumeRequest request;
    request.requestId = std::move(id);
    request.method = QStringLiteral("set");
    request.outputId = std::move(output);
    request.volume = volume;
    request.muted = muted;
    return request;
}

class ProtocolRequestCheck : public ::testing::TestWithParam<ProtocolRequestCase> {};

TEST_P(ProtocolRequestCheck, IsValidAsTheRuleSays) {
    EXPECT_EQ(GetParam().request.isValid(), GetParam().valid);
}

// A set needs an output and at least one of volume and muted. A bad volume is not excused by a
// valid muted, as setAboveOne shows. NaN needs care because its comparisons are false: a check for
// below 0 or above 1 would let it through. An id may have 1 to 128 characters.
INSTANTIATE_TEST_SUITE_P(
    Requests, ProtocolRequestCheck,
    ::testing::Values(
        ProtocolRequestCase{"get", PexaVolumeRequest::get(QStringLiteral("A")), true},
        ProtocolRequestCase{"setVolume", protocolSet(0.5, std::nullopt), true},
        ProtocolRequestCase{"setMutedOnly", protocolSet(std::nullopt, true), true},
        ProtocolRequestCase{"setNegativeZero", protocolSet(-0.0, std::nullopt), true},
        ProtocolRequestCase{"setNothing", protocolSet(std::nullopt, std::nullopt), false},
        ProtocolRequestCase{"setNaN", protocolSet(std::nan(""), std::nullopt), false},
        ProtocolRequestCase{"setAboveOne", protocolSet(1.01, true), false},
        ProtocolRequestCase{"setWithoutOutput", protocolSet(0.5, std::nullopt, "A", ""), false},
        ProtocolRequestCase{"id128", protocolSet(0.5, std::nullopt, QString(128, u'x')), true},
        ProtocolRequestCase{"id129", protocolSet(0.5, std::nullopt, QString(129, u'x')), false},
        ProtocolRequestCase{"idEmpty", protocolSet(0.5, std::nullopt, QString()), false},
        ProtocolRequestCase{"otherMethod",
                            [] {
                                // Starts from a valid get and changes only the method, so nothing
                                // else can be the cause of the refusal.
                                PexaVolumeRequest request = PexaVolumeRequest::get("A");
                                request.method = QStringLiteral("reset");
                                return request;
                            }(),
                            false}),
    [](const auto &info) { return std::string(info.param.name); });

// The text is compared byte for byte, so the order of the keys counts as well. Presence decides
// whether a key is written, not its value: muted set to false appears, while the unset volume is
// left out and not written as null.
TEST(ProtocolEncode, WritesOneCompactLineWithoutAbsentKeys) {
    EXPECT_EQ(*encodePexaVolumeRequest(PexaVolumeRequest::get(QStringLiteral("ID"))),
              QByteArray(R"({"version":1,"requestId":"ID","method":"get"})"
                         "\n"));
    EXPECT_EQ(
        *encodePexaVolumeRequest(protocolSet(std::nullopt, false)),
        QByteArray(R"({"version":1,"requestId":"A","method":"set","outputId":"o","muted":false})"
                   "\n"));
}

TEST(ProtocolEncode, RefusesJsonTextPastTheLimit) {
    // The output id alone has 8200 characters, more than the 8192 bytes that PexaVolumeFrames
    // accepts as a line.
    EXPECT_FALSE(encodePexaVolumeRequest(protocolSet(0.5, std::nullopt, "A", QString(8200, u'o'))));
}

// One message gathers the tolerated cases: an unknown key, a null error, an integer volume and the
// largest device id that fits 32 bits.
TEST(ProtocolDecode, ReadsAnswersAndTreatsNullAsAbsent) {
    const PexaVolumeMessage message = PexaVolumeMessage::decode(
        R"({"extra":[1],"error":null,"requestId":"R","version":1,"state":{"outputId":"o",)"
        R"("coreAudioDeviceId":4294967295,"outputName":"n","volume":1,"muted":true,)"
        R"("canSetVolume":false,"canMute":true}})");
    EXPECT_EQ(message.version, 1);
    EXPECT_EQ(message.requestId, QStringLiteral("R"));
    EXPECT_FALSE(message.error.has_value());
    ASSERT_TRUE(message.state.has_value());
    EXPECT_EQ(message.state->coreAudioDeviceId, 4294967295U);
    // The null error counts as no error, so the message is an acceptance.
    EXPECT_TRUE(message.isAccepted());
}

class ProtocolDecodeFailure : public ::testing::TestWithParam<const char *> {};

TEST_P(ProtocolDecodeFailure, Throws) {
    // The cast shows that the result is dropped on purpose; only the exception matters.
    EXPECT_THROW((void)PexaVolumeMessage::decode(QByteArray(GetParam())), PexaVolumeDecodeError);
}

// Types are strict: version must be an integer, so both "1" and 1.0 fail, and an error of false is
// neither null nor text. A state must be complete. Device ids on either side of the 32-bit range,
// -1 and 4294967296, have to fail instead of wrapping around. The deeply nested arrays must end in
// the same exception type as the rest.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProtocolDecodeFailure,
    ::testing::Values(
        "", "{}", R"({"version":"1"})", R"({"version":1.0})", R"({"version":1,"requestId":5})",
        R"({"version":1,"error":false})", R"({"version":1,"state":{"outputId":"o"}})",
        R"({"version":1,"state":{"outputId":"o","coreAudioDeviceId":4294967296,)"
        R"("outputName":"n","volume":1,"muted":true,"canSetVolume":false,"canMute":true}})",
        R"({"version":1,"state":{"outputId":"o","coreAudioDeviceId":-1,)"
        R"("outputName":"n","volume":1,"muted":true,"canSetVolume":false,"canMute":true}})",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]"
        "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"));

// Only a rejection carries text from the companion; the other kinds are worded by their name
// alone.
TEST(ProtocolFailureText, NamesTheCaseAndQuotesARefusal) {
    using Kind = PexaVolumeFailure::Kind;
    EXPECT_EQ(PexaVolumeFailure(Kind::unavailable).text(), QStringLiteral("unavailable"));
    EXPECT_EQ(PexaVolumeFailure(Kind::outputChanged).text(), QStringLiteral("outputChanged"));
    EXPECT_EQ(PexaVolumeFailure(Kind::protocolError).text(), QStringLiteral("protocolError"));
    EXPECT_EQ(PexaVolumeFailure(Kind::timedOut).text(), QStringLiteral("timedOut"));
    EXPECT_EQ(PexaVolumeFailure::rejected(QStringLiteral("locked")).text(),
              QStringLiteral("rejected(\"locked\")"));
}

TEST(ProtocolFrames, CutsLinesAcrossReadsAndKeepsTheRest) {
    PexaVolumeFrames frames;
    EXPECT_TRUE(frames.append("ab").lines.isEmpty());
    const PexaVolumeFrames::Cut cut = frames.append("c\n\nde\nf");
    EXPECT_FALSE(cut.overflow);
    // The held ab joins the c of the second read to make abc. Two line feeds in a row give an
    // empty line, which is passed on and not swallowed, and the unfinished f stays behind as the 1
    // buffered byte.
    EXPECT_EQ(cut.lines, (QList<QByteArray>{"abc", "", "de"}));
    EXPECT_EQ(frames.bufferedBytes(), 1);
}

TEST(ProtocolFrames, AcceptsALineOf8192BytesAndDropsOneOf8193) {
    PexaVolumeFrames frames;
    const QByteArray full(8192, 'a');
    EXPECT_EQ(frames.append(full + '\n').lines, QList<QByteArray>{full});
    const PexaVolumeFrames::Cut tooLong = frames.append(QByteArray(8193, 'b') + "\nok\n");
    EXPECT_TRUE(tooLong.overflow);
    // Only the long line is lost. Cutting resumes after its line feed, so one call can report an
    // overflow and still deliver ok.
    EXPECT_EQ(tooLong.lines, QList<QByteArray>{"ok"});
}

TEST(ProtocolFrames, AnEndlessLineNeverHoldsMoreThanTheLimit) {
    PexaVolumeFrames frames;
    const QByteArray read(8192, 'z');
    int overflows = 0;
    // The first read fills the buffer to exactly 8192 bytes without overflow, the second passes
    // the limit and is reported, and the other 98 are skipped silently.
    for (int index = 0; index < 100; ++index) {
        overflows += frames.append(read).overflow ? 1 : 0;
        // Looks at the capacity and not just the size, so storage must not grow for a moment while
        // a read is taken in.
        EXPECT_LE(frames.bufferCapacity(), 8192);
    }
    // Reported once; the rest of the line is skipped up to its line feed.
    EXPECT_EQ(overflows, 1);
    // The first line feed ends the skipped line without producing an entry; next is then cut as
    // usual.
    EXPECT_EQ(frames.append("\nnext\n").lines, QList<QByteArray>{"next"});
}

} // namespace
