// Dislikes and ratings of the queue's songs and artists against the
// scriptable "/music" peer: when a dislike skips, how rating updates reach
// the queue (saved and redrawn), hydration and the artist refresh.
#include "tests/app/playback/current_play_playback_fixture.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

// Just enough of a link to attach a shared session.
ShareLink ratingsLink() {
    ShareLink link;
    link.shortId = QStringLiteral("s1");
    return link;
}

std::optional<qint64> ratingsOf(const CurrentPlayPlaybackFixture &f, int index) {
    // Empty means no rating was ever set, which differs from 0, a rating that was cleared. The
    // index is not checked, so it has to lie inside the queue.
    return f.model().copySongs()[static_cast<std::size_t>(index)]->rating();
}

// One dislike and the skips it may cause. An empty role means that no shared session is attached.
struct DislikeCase {
    const char *name;
    std::optional<SessionRole> role;
    bool remoteControl;
    int dislikedIndex;
    int forwards;       // native skips
    int remoteForwards; // skips asked of the session
};

class CurrentPlayDislike : public ::testing::TestWithParam<DislikeCase> {};

TEST_P(CurrentPlayDislike, ADislikeIsShownAtOnceSavedAndSkipsOnlyTheCurrentSongWhenAllowed) {
    const auto &c = GetParam();
    CurrentPlayPlaybackFixture f;
    QStringList remote;
    f.manager.onRemoteForward = [&remote](std::optional<QString> isrc,
                                          std::optional<QString> catalogId) -> QCoro::Task<void> {
        // Writes "isrc|catalogId" with "-" for a missing part, so one string shows both what was
        // sent and what was absent.
        remote << isrc.value_or(QStringLiteral("-")) + QLatin1Char('|') +
                      catalogId.value_or(QStringLiteral("-"));
        co_return;
    };
    f.play(harnessSongs(3));
    if (c.role) {
        // Attached after the play, so the queue starts the same way in each case and the role
        // affects just the dislike.
        f.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose,
                                      ratingsLink(), *c.role);
    }
    if (c.remoteControl) {
        f.manager.beginDeviceSwitch();
    }
    f.clear();
    // Taken before the event, since a skip or a rating change may alter the queue while the test
    // still needs this song's id.
    const auto disliked = f.model().copySongs()[static_cast<std::size_t>(c.dislikedIndex)];
    f.add(std::make_shared<DislikeSongCurrentPlayEvent>(disliked));
    f.run(100);
    // The rating must show in each case, including those where no skip is allowed.
    EXPECT_EQ(ratingsOf(f, c.dislikedIndex), -1);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), c.forwards);
    EXPECT_EQ(remote.size(), c.remoteForwards);
    if (c.remoteForwards > 0) {
        // The session is told which song to skip, by ISRC and catalogue id, rather than just to go
        // forward.
        EXPECT_EQ(remote.front(), QStringLiteral("USS0|s0"));
    }
    // The save does not depend on the skip: index 0 gives "s0|USS0" and index 1 gives "s1|USS1",
    // also for a listener who may not skip.
    EXPECT_EQ(f.rules.dislikes,
              QStringList{*disliked->id + QStringLiteral("|US") + disliked->id->toUpper()});
    f.expectInvariants();
}

// A current song played alone skips natively, and another song skips nothing. A plain listener
// gets no skip of either kind, while a listening controller and a device under remote control hand
// the skip to the session.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayDislike,
    ::testing::Values(DislikeCase{"CurrentSongAlone", std::nullopt, false, 0, 1, 0},
                      DislikeCase{"AnotherSong", std::nullopt, false, 1, 0, 0},
                      DislikeCase{"PlainListenerOfASession", SessionRole::Listener, false, 0, 0, 0},
                      DislikeCase{"ListeningController", SessionRole::Controller, false, 0, 0, 1},
                      DislikeCase{"RemoteControl", std::nullopt, true, 0, 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentPlayRatings, ASongWithoutIsrcOrCatalogueIdIsNotSkippedInRemoteControl) {
    CurrentPlayPlaybackFixture f;
    int remote = 0;
    f.manager.onRemoteForward = [&remote](std::optional<QString>,
                                          std::optional<QString>) -> QCoro::Task<void> {
        ++remote;
        co_return;
    };
    f.play(harnessSongs(2));
    f.manager.beginDeviceSwitch();
    // Built empty and given just the song, unlike the other tests, which pass the song to the
    // constructor. The rating can still be applied, but the ids needed for a remote skip or a save
    // are absent.
    auto event = std::make_shared<DislikeSongCurrentPlayEvent>();
    event->song = f.model().currentSong();
    f.add(event);
    f.run(100);
    EXPECT_EQ(remote, 0);
    EXPECT_EQ(ratingsOf(f, 0), -1);
    // Without a song id nothing is saved.
    EXPECT_TRUE(f.rules.dislikes.isEmpty());
}

// The dislike comes while an automatic skip of the same song waits: the
// player skips once.
TEST(CurrentPlayRatings, ADislikeDuringAPlannedSkipSkipsOnce) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(3));
    const auto current = f.model().currentSong();
    // Rejected after the play, so s0 is already current when the check below finds that it may not
    // play.
    f.rules.rejected.insert(*current->id);
    f.bloc->scheduleForwardIfCurrentSongCannotPlay(current, f.model().copySongs(), std::nullopt);
    // Short enough that the planned skip is still waiting when the dislike comes, which is the
    // overlap under test.
    f.run(100);
    f.add(std::make_shared<DislikeSongCurrentPlayEvent>(current));
    f.run(1'000);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 1);
    // One step from s0 ends at s1; a second skip would have gone on to s2.
    EXPECT_EQ(f.peer.currentEntry()->id, QStringLiteral("s1"));
    // The store's own report of that dislike finds it applied: no second skip.
    f.add(std::make_shared<SyncSongRatingCurrentPlayEvent>(UpdateRatingSong{
        QStringLiteral("s0"), QStringLiteral("USs0"), utils::RatingType::dislike}));
    // A full virtual second gives a wrongly planned second skip time to reach the peer before the
    // count.
    f.run(1'000);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 1);
    f.expectInvariants();
}

// A song the player holds that cannot be resolved (no resolver, or the
// catalogue answers no full song) leaves the queue without a current song;
// the rating and transport events that follow must cope with that.
TEST(CurrentPlayRatings, AnUnresolvedPlayerSongLeavesNoCurrentSongAndLaterEventsStillRun) {
    // Two ways to the same failure: without rules there is nothing to resolve with, and with them
    // the fake's cache is empty and its refresh hands back the same incomplete song.
    for (const bool withSongRules : {false, true}) {
        CurrentPlayPlaybackFixture f(withSongRules);
        // Songs without an ISRC are never complete, so the player's report
        // of the first one has to be resolved, and that fails.
        f.play(harnessSongs(3, QStringLiteral("s"), false));
        ASSERT_TRUE(f.state().error()) << withSongRules;
        // -1 is the index of a queue without a current song, and currentSong() is then null.
        EXPECT_EQ(f.model().current(), -1);
        EXPECT_EQ(f.model().currentSong(), nullptr);
        // The mark of a running resolve and the loading flag must be gone after the failure too,
        // or the state would look busy for good.
        EXPECT_FALSE(f.data().resolvingNativeSongId.has_value());
        EXPECT_FALSE(f.state().isLoading());
        // What the player holds is still known, even though the queue cannot point to it.
        EXPECT_EQ(f.data().nowPlayingItem->id, QStringLiteral("s0"));

        f.clear();
        // These events differ in what they lack: the first has no song, the second names a queue
        // song, and the like needs a current song that is not there. The synced dislike matches
        // s0, which is in the queue but not current, so it must not skip.
        f.add(std::make_shared<DislikeSongCurrentPlayEvent>());
        f.add(std::make_shared<DislikeSongCurrentPlayEvent>(f.model().copySongs()[1]));
        f.add(std::make_shared<SetCurrentSongRatingCurrentPlayEvent>(utils::RatingType::like));
        f.add(std::make_shared<SyncSongRatingCurrentPlayEvent>(
            UpdateRatingSong{QStringLiteral("s0"), QString(), utils::RatingType::dislike}));
        f.add(std::make_shared<HydrateCurrentSongRatingCurrentPlayEvent>());
        f.add(std::make_shared<CheckCurrentSongCanPlayCurrentPlayEvent>());
        f.bloc->scheduleForwardIfCurrentSongCannotPlay(nullptr, f.model().copySongs(),
                                                       std::nullopt);
        f.add(std::make_shared<ForwardCurrentPlayEvent>());
        f.run(1'000);
        // Only the plain forward reaches the player; the queue keeps its songs.
        EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 1) << withSongRules;
        EXPECT_EQ(f.model().copySongs().size(), 3U);
        // A dislike that names its song works without a current one.
        EXPECT_EQ(f.model().copySongs()[1]->rating(), -1);
        f.expectInvariants();
    }
}

TEST(CurrentPlayRatings, AFailedDislikeSaveIsAnErrorStateAndTheDislikeStays) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(3));
    f.rules.failDislike = true;
    // Index 2 is not the current song, so no skip mixes with the failed save.
    f.add(std::make_shared<DislikeSongCurrentPlayEvent>(f.model().copySongs()[2]));
    f.run(100);
    EXPECT_TRUE(f.state().error());
    // The rating shown before the save is not rolled back. The failure comes back to the bloc as
    // an event of its own, handled once.
    EXPECT_EQ(ratingsOf(f, 2), -1);
    EXPECT_EQ(f.bloc->handledCount(QStringLiteral("DislikeSaveFailedCurrentPlayEvent")), 1);
}

TEST(CurrentPlayRatings, DislikingAlsoTheArtistTogglesItAndRefreshesTheArtist) {
    CurrentPlayPlaybackFixture f;
    std::vector<apple::SongPtr> songs{
        playbackArtistSong(QStringLiteral("s0"), QStringLiteral("ar1")),
        playbackArtistSong(QStringLiteral("s1"), QStringLiteral("ar2"))};
    f.play(songs);
    // Starts out disliked, so the fake's toggle turns the second dislike into 0. A rating of 0
    // here therefore proves that the artist call was made.
    f.artists.ratings.insert(QStringLiteral("ar2"), -1);
    // The second argument asks for the artist to be rated along with the song.
    f.add(std::make_shared<DislikeSongCurrentPlayEvent>(f.model().copySongs()[1], true));
    f.run(100);
    EXPECT_EQ(f.artists.ratings.value(QStringLiteral("ar2")), 0);
    EXPECT_EQ(f.bloc->handledCount(QStringLiteral("RefreshArtistCurrentPlayEvent")), 1);
}

// A rating update for the current song, whether the rules also reject that song, and the native
// skips expected.
struct RatingUpdateCase {
    const char *name;
    utils::RatingType rating;
    bool failsAnotherFilter;
    std::optional<SessionRole> role;
    int forwards;
};

class CurrentPlayRatingUpdate : public ::testing::TestWithParam<RatingUpdateCase> {};

TEST_P(CurrentPlayRatingUpdate, AnUpdateOfTheCurrentSongSkipsItOnlyWhenItMayNoLongerPlay) {
    const auto &c = GetParam();
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(3));
    if (c.role) {
        f.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose,
                                      ratingsLink(), *c.role);
    }
    if (c.failsAnotherFilter) {
        // Done after the play, so s0 is current and stops passing just before the update arrives.
        f.rules.rejected.insert(QStringLiteral("s0"));
    }
    f.clear();
    // The blanks around the id must not prevent the match, and without an ISRC the id alone has to
    // find the song.
    f.add(std::make_shared<SyncSongRatingCurrentPlayEvent>(
        UpdateRatingSong{QStringLiteral(" s0 "), std::nullopt, c.rating}));
    // Time enough for a skip to reach the peer, yet short enough that the queue save is still
    // pending for the last check.
    f.run(100);
    EXPECT_EQ(ratingsOf(f, 0), utils::RatingTypes::toNumber(c.rating));
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), c.forwards);
    // The change is a new queue: redrawn and saved.
    EXPECT_TRUE(f.bloc->hasPendingSave());
}

// The like skips when the rules reject s0 for another reason. The dislike needs no such entry
// because the fake rules refuse a rating of -1 themselves, and a plain listener stays on the song
// regardless.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayRatingUpdate,
    ::testing::Values(
        RatingUpdateCase{"LikeThatPasses", utils::RatingType::like, false, std::nullopt, 0},
        RatingUpdateCase{"LikeFailingAnotherFilter", utils::RatingType::like, true, std::nullopt,
                         1},
        RatingUpdateCase{"Dislike", utils::RatingType::dislike, false, std::nullopt, 1},
        RatingUpdateCase{"DislikeAsAPlainListener", utils::RatingType::dislike, false,
                         SessionRole::Listener, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentPlayRatings, AnUpdateChangesEveryEntryOfASongAndIgnoresLoadingRatings) {
    CurrentPlayPlaybackFixture f;
    auto songs = harnessSongs(3);
    // The same song object now stands at indexes 1 and 3, so one update has two entries to change.
    songs.push_back(songs[1]);
    // The helper cannot pass the extra model arguments, so the event is made with an empty queue,
    // and its model and song are then set by hand.
    auto event = f.playEvent({});
    event->currentPlayModel =
        CurrentPlayModel(QStringLiteral("Queue"),
                         CurrentPlayModel::Args{0, songs, std::nullopt, std::nullopt, true});
    event->song = songs[0];
    f.add(event);
    f.run(1'500);
    // Both entries of the repeated song must have survived the play, or the check of index 3 below
    // would have nothing to read.
    ASSERT_EQ(f.model().copySongs().size(), 4U);
    f.clear();
    // Id "x" matches no song, so the match has to come from the ISRC, and "uss1" must find "USS1"
    // whatever the case. A loading rating is not a value yet and must not publish a state.
    f.add(std::make_shared<SyncSongRatingCurrentPlayEvent>(UpdateRatingSong{
        QStringLiteral("x"), QStringLiteral("uss1"), utils::RatingType::loadingState}));
    EXPECT_TRUE(f.transitions.empty());
    f.add(std::make_shared<SyncSongRatingCurrentPlayEvent>(
        UpdateRatingSong{QStringLiteral("x"), QStringLiteral("uss1"), utils::RatingType::like}));
    EXPECT_EQ(ratingsOf(f, 1), 1);
    EXPECT_EQ(ratingsOf(f, 3), 1);
    EXPECT_EQ(ratingsOf(f, 2), std::nullopt);
    // The caller's song objects are left as they were.
    EXPECT_EQ(songs[1]->rating(), std::nullopt);
}

TEST(CurrentPlayRatings, SetAndHydrateRateOnlyTheCurrentSong) {
    CurrentPlayPlaybackFixture f;
    auto event = f.playEvent(harnessSongs(2));
    // The play arrives as a session event and names its track instance "t1", which a later
    // hydration has to match.
    event->sourceOfEvent = FromPlayState::ws;
    event->initialSharedTrackInstanceId = QStringLiteral("t1");
    f.add(event);
    f.run(1'500);

    struct Case {
        const char *instance;
        std::optional<qint64> expected;
    };
    // The order counts: "t2" runs first and must leave the song unrated, then "t1" fills in 1. The
    // other way round the song would already be rated.
    for (const Case c : {Case{"t2", std::nullopt}, Case{"t1", 1}}) {
        auto hydrate = std::make_shared<HydrateCurrentSongRatingCurrentPlayEvent>();
        hydrate->rating = utils::RatingType::like;
        hydrate->sharedTrackInstanceId = QString::fromLatin1(c.instance);
        f.add(hydrate);
        EXPECT_EQ(ratingsOf(f, 0), c.expected) << c.instance;
    }
    // A song that has a rating keeps it.
    auto hydrate = std::make_shared<HydrateCurrentSongRatingCurrentPlayEvent>();
    hydrate->rating = utils::RatingType::dislike;
    hydrate->sharedTrackInstanceId = QStringLiteral("t1");
    f.add(hydrate);
    // Hydration fills a gap and does not overwrite, so the dislike leaves the 1 in place.
    EXPECT_EQ(ratingsOf(f, 0), 1);

    // Setting, unlike hydrating, replaces the present rating. Unrated is stored as 0, while the
    // untouched second song stays empty.
    f.add(std::make_shared<SetCurrentSongRatingCurrentPlayEvent>(utils::RatingType::unrated));
    EXPECT_EQ(ratingsOf(f, 0), 0);
    EXPECT_EQ(ratingsOf(f, 1), std::nullopt);
}

TEST(CurrentPlayRatings, ADislikedArtistOfTheCurrentSongPlansASkip240MsLater) {
    struct Case {
        const char *artist;
        int forwards;
    };
    // Both runs have the same queue and rules; they differ in the refreshed artist. "ar9" belongs
    // to no song here, "ar1" to the current one.
    for (const Case c : {Case{"ar9", 0}, Case{"ar1", 1}}) {
        CurrentPlayPlaybackFixture f;
        f.play({playbackArtistSong(QStringLiteral("s0"), QStringLiteral("ar1")),
                playbackArtistSong(QStringLiteral("s1"), QStringLiteral("ar2"))});
        f.artists.ratings.insert(QStringLiteral("ar1"), -1);
        // The fake rules do not look at artist ratings, so the song is also listed as rejected to
        // make the check fail.
        f.rules.rejected.insert(QStringLiteral("s0"));
        f.clear();
        f.add(std::make_shared<RefreshArtistCurrentPlayEvent>(QString::fromLatin1(c.artist)));
        EXPECT_EQ(f.transitions.size(), 1U);
        // Adding the event moved no time, so this stops 10 ms before the planned skip. The next
        // 100 ms end at 330 ms, past it.
        f.run(230);
        EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 0);
        f.run(100);
        EXPECT_EQ(f.peer.count(QStringLiteral("forward")), c.forwards) << c.artist;
    }
}

} // namespace
} // namespace lirva::app::playback::harness

namespace lirva::app::playback::harness {
namespace {

// Next is pressed, and the song is disliked while that skip is on its way:
// the player has moved on by the dislike's turn, so it is not skipped again.
TEST(CurrentPlayRatings, ADislikeDuringASkipInFlightSkipsOnce) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    const auto current = f.model().currentSong();
    // The answer takes 200 ms, so the dislike added after 50 ms arrives while the forward is still
    // unanswered.
    f.peer.answerAfter(QStringLiteral("forward"), 200);
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(50);
    f.add(std::make_shared<DislikeSongCurrentPlayEvent>(current));
    f.run(1'000);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 1);
    // s1 is one step on from s0. Had the dislike skipped as well, the player would stand at s2.
    EXPECT_EQ(f.peer.currentEntry()->id, QStringLiteral("s1"));
    // The withheld skip must not cost the dislike itself: it is saved and shown on s0, which is no
    // longer the current song.
    EXPECT_EQ(f.rules.dislikes, QStringList{QStringLiteral("s0|USS0")});
    EXPECT_EQ(ratingsOf(f, 0), -1);
    f.expectInvariants();
}

} // namespace
} // namespace lirva::app::playback::harness
