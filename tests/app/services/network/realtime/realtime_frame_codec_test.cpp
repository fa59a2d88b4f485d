/*
 * Checks the framing of realtime messages and the formula for retry delays. Messages are appended
 * to one byte array, each behind its length, and decoding must give them back in order. Damaged or
 * oversized frames must throw RealtimeProtocolError in both directions, for replies and for
 * commands. The backoff cases are plain arithmetic and share nothing with the codec.
 */
#include "app/services/network/realtime/realtime_frame_codec.h"
#include "app/services/network/realtime/realtime_random.h"

#include <gtest/gtest.h>

namespace {

using lirva::app::services::network::realtime::realtimeBackoffMs;
using lirva::app::services::network::realtime::RealtimeFrameCodec;
using lirva::app::services::network::realtime::RealtimeProtocolError;
namespace wire = lirva::app::services::network::realtime::wire;

TEST(RealtimeFrameCodecTest, SeveralRepliesInOneFrameReadBackInOrder) {
    QByteArray frame;
    wire::Reply connectReply;
    connectReply.set_id(1);
    connectReply.mutable_connect()->set_client("c-1");
    connectReply.mutable_connect()->set_ping(25);
    RealtimeFrameCodec::append(frame, connectReply);
    RealtimeFrameCodec::append(frame, wire::Reply()); // a ping
    wire::Reply push;
    push.mutable_push()->set_channel("spotify:playlist:42");
    push.mutable_push()->mutable_pub()->set_data(std::string(300, 'x')); // two-byte length
    push.mutable_push()->mutable_pub()->set_offset(7);
    RealtimeFrameCodec::append(frame, push);

    const auto replies = RealtimeFrameCodec::decodeReplies(frame);

    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].id(), 1u);
    EXPECT_EQ(replies[0].connect().client(), "c-1");
    EXPECT_EQ(replies[0].connect().ping(), 25u);
    // The ping comes back as a reply with no push and id 0, and keeps its place between the two
    // others.
    EXPECT_FALSE(replies[1].has_push());
    EXPECT_EQ(replies[1].id(), 0u);
    EXPECT_EQ(replies[2].push().channel(), "spotify:playlist:42");
    EXPECT_EQ(replies[2].push().pub().data().size(), 300u);
    EXPECT_EQ(replies[2].push().pub().offset(), 7u);
}

// An empty message has no bytes of its own, so what remains is its length, a single zero byte.
TEST(RealtimeFrameCodecTest, PingIsOneZeroByteAndAnEmptyFrameHasNoMessages) {
    QByteArray ping;
    RealtimeFrameCodec::append(ping, wire::Command());
    EXPECT_EQ(ping, QByteArray(1, '\0'));
    EXPECT_TRUE(RealtimeFrameCodec::decodeReplies(QByteArray()).empty());
}

struct RealtimeFrameCodecBadCase {
    const char *name;
    QByteArray frame;
};

class RealtimeFrameCodecBadTest : public ::testing::TestWithParam<RealtimeFrameCodecBadCase> {};

// The same bytes go through both decoders, so the limits and checks have to hold for each of them.
TEST_P(RealtimeFrameCodecBadTest, IsRefusedWithAProtocolError) {
    EXPECT_THROW((void)RealtimeFrameCodec::decodeReplies(GetParam().frame), RealtimeProtocolError);
    EXPECT_THROW((void)RealtimeFrameCodec::decodeCommands(GetParam().frame), RealtimeProtocolError);
}

// In order: a length whose continuation bit promises a byte that is not there; a length of 5 with
// 2 bytes left; a length that runs to six bytes; a correct length around a broken message; one
// message more than 4096; and one byte more than a mebibyte. The second literal is split because a
// and b are hex digits and would otherwise become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Frames, RealtimeFrameCodecBadTest,
    ::testing::Values(
        RealtimeFrameCodecBadCase{"TruncatedLength", QByteArray("\x80", 1)},
        RealtimeFrameCodecBadCase{"LengthPastTheEnd", QByteArray("\x05"
                                                                 "ab",
                                                                 3)},
        RealtimeFrameCodecBadCase{"OverlongLength", QByteArray("\xff\xff\xff\xff\xff\x01", 6)},
        RealtimeFrameCodecBadCase{"MalformedMessage", QByteArray("\x02\x0a\xff", 3)},
        RealtimeFrameCodecBadCase{"TooManyMessages", QByteArray(4097, '\0')},
        RealtimeFrameCodecBadCase{"LargerThanOneMebibyte", QByteArray(1024 * 1024 + 1, '\0')}),
    [](const ::testing::TestParamInfo<RealtimeFrameCodecBadCase> &info) {
        return std::string(info.param.name);
    });

// The highest count that is still accepted; the bad case above has one more.
TEST(RealtimeFrameCodecTest, FourThousandNinetySixPingsInOneFrameAreRead) {
    EXPECT_EQ(RealtimeFrameCodec::decodeReplies(QByteArray(4096, '\0')).size(), 4096u);
}

struct RealtimeBackoffCase {
    int step;
    double unit;
    qint64 expectedMs;
};

class RealtimeBackoffTest : public ::testing::TestWithParam<RealtimeBackoffCase> {};

// The 500 and 20,000 passed here are the smallest and largest delay in milliseconds.
TEST_P(RealtimeBackoffTest, GrowsFromHalfASecondToTwentySeconds) {
    EXPECT_EQ(realtimeBackoffMs(GetParam().step, 500, 20'000, GetParam().unit),
              GetParam().expectedMs);
}

// The delay is 500 + unit x min(500 x 2^step, 20,000), itself held to 20,000. Step 5 gives 500 +
// 0.5 x 16,000 = 8500. At step 6 the doubled part would be 32,000 and is cut, giving 10,500. Step
// 10 with 0.99 would give 20,300 and is cut to 20,000. Step 40 must give the same as step 6, so
// the doubling may not overflow.
INSTANTIATE_TEST_SUITE_P(
    Steps, RealtimeBackoffTest,
    ::testing::Values(RealtimeBackoffCase{0, 0.0, 500}, RealtimeBackoffCase{0, 0.5, 750},
                      RealtimeBackoffCase{1, 0.5, 1000}, RealtimeBackoffCase{2, 0.5, 1500},
                      RealtimeBackoffCase{5, 0.5, 8500}, RealtimeBackoffCase{6, 0.5, 10'500},
                      RealtimeBackoffCase{10, 0.99, 20'000}, RealtimeBackoffCase{40, 0.5, 10'500},
                      RealtimeBackoffCase{3, 0.999, 4496}));

} // namespace
