// The desktop's media controls' Next pressed right after a play, in virtual
// time: the host puts the played queue into the player its first song alone
// and the rest from 2 s later, so a Next that skipped the player directly
// ran off that one-song queue's end and left it stopped on the first song
// (the media controls read "Paused" at 0:00). It lands on the queue's next
// song instead, playing, and the rest of the queue follows in order.

#include "tests/host/music/music_harness.h"

#include "host/remote/mpris_local_player.h"

#include <gtest/gtest.h>

namespace lirva::host::music::test {
namespace {

using platform::PlaybackStatus;
using toolkit::Value;

QString mediaNextCurrent(const platform::MusicPlayer &player) {
    const auto entry = player.currentEntry();
    return entry ? entry->itemId().value_or(QString()) : QString();
}

QStringList mediaNextQueued(const platform::MusicPlayer &player) {
    QStringList ids;
    for (const auto &entry : player.entries()) {
        ids << entry.itemId().value_or(QStringLiteral("-"));
    }
    return ids;
}

struct MediaControlsNextCase {
    const char *name;
    // When Next is pressed, after the first song started playing.
    qint64 afterStartMs;
    // How many times in a row.
    int presses;
    QString expectedCurrent;
};

class MediaControlsNextAfterPlay : public ::testing::TestWithParam<MediaControlsNextCase> {};

TEST_P(MediaControlsNextAfterPlay, LandsOnTheQueuesNextSongAndKeepsPlaying) {
    const MediaControlsNextCase &c = GetParam();
    MusicHarness harness;
    const QStringList ids{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3"),
                          QStringLiteral("s4")};
    // Long enough that no song ends by itself meanwhile.
    harness.addCatalogSongs(ids, 3600.0);
    // Never on a bus: the controls' calls are made on the object itself.
    remote::MprisLocalPlayer controls(
        []() { return QDBusConnection(QStringLiteral("lirva-media-next-test-no-bus")); },
        harness.player);
    // As the program wires it.
    controls.setSkipForward([&harness]() { harness.handler->skipForward(); });

    Value list = Value::array();
    for (const QString &id : ids) {
        list.push_back(id.toStdString());
    }
    const auto played = harness.send(QStringLiteral("play"), Value{{"ids", list}, {"play", true}});
    harness.scheduler.runPending();
    for (int step = 0; step < 500 && harness.player.state().status != PlaybackStatus::Playing;
         ++step) {
        harness.advance(10);
    }
    ASSERT_EQ(harness.player.state().status, PlaybackStatus::Playing);
    ASSERT_EQ(mediaNextQueued(harness.player), QStringList{QStringLiteral("s1")});
    harness.advance(c.afterStartMs);

    for (int press = 0; press < c.presses; ++press) {
        const QString before = mediaNextCurrent(harness.player);
        controls.next();
        harness.scheduler.runPending();
        for (int step = 0; step < 500 && mediaNextCurrent(harness.player) == before; ++step) {
            harness.advance(10);
        }
        ASSERT_NE(mediaNextCurrent(harness.player), before)
            << "press " << press << " left the player on " << before.toStdString() << ", "
            << controls.playbackStatus().toStdString() << " at " << controls.positionUs() << " us";
    }
    EXPECT_EQ(mediaNextCurrent(harness.player), c.expectedCurrent);
    EXPECT_EQ(harness.player.state().status, PlaybackStatus::Playing);
    EXPECT_EQ(controls.playbackStatus(), QStringLiteral("Playing"));
    EXPECT_LT(controls.positionUs(), 1'000'000);
    EXPECT_EQ(played->answers, 1);

    harness.advance(30'000);
    EXPECT_FALSE(harness.handler->bookkeeping().queueBuildId.has_value());
    EXPECT_EQ(mediaNextQueued(harness.player), ids);
    EXPECT_EQ(mediaNextCurrent(harness.player), c.expectedCurrent);
    EXPECT_EQ(controls.playbackStatus(), QStringLiteral("Playing"));
}

INSTANTIATE_TEST_SUITE_P(
    WhileTheQueueIsPutIn, MediaControlsNextAfterPlay,
    ::testing::Values(MediaControlsNextCase{"atOnce", 0, 1, QStringLiteral("s2")},
                      MediaControlsNextCase{"aFifthOfASecondLater", 200, 1, QStringLiteral("s2")},
                      MediaControlsNextCase{"halfASecondLater", 500, 1, QStringLiteral("s2")},
                      MediaControlsNextCase{"twiceInARow", 100, 2, QStringLiteral("s3")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::host::music::test
