// Stations on the host: the policy, the start, the history that serves as the
// queue, and only-new skipping with its bound, through the "/player" peer.
#include "app/playback/current_play_continuity.h"
#include "tests/app/playback/current_play_continuity_rig.h"
#include "utils/base_exception.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::rig {
namespace {

QStringList stationTestIds(const CurrentPlayModel &model) {
    QStringList ids;
    for (const auto &song : model.songs().value_or(std::vector<apple::SongPtr>{})) {
        ids << song->id.value_or(QString());
    }
    return ids;
}

// A rig whose peer generates `songs` for any station and reports each skip.
void stationTestPrepare(ContinuityRig &rig, const QStringList &songs) {
    rig.peer->stationSongs = songs;
    rig.peer->reportForward = true;
    for (const QString &id : songs) {
        rig.catalogue.insert(id, rigSong(id, QStringLiteral("US") + id.toUpper()));
    }
    rig.seed(CurrentPlayViewModel{});
}

void stationTestStart(ContinuityRig &rig, const QString &id = QStringLiteral("ra.1")) {
    auto event = std::make_shared<PlayStationCurrentPlayEvent>();
    event->stationId = id;
    event->storefront = QStringLiteral("us");
    event->title = QStringLiteral("Radio");
    rig.bloc->add(event);
    rig.run(1'500);
}

TEST(CurrentPlayStationPolicy, RestrictionsFollowTheSessionRole) {
    struct Case {
        const char *name;
        bool session;
        bool personal;
        SessionRole role;
        bool invitation;
        bool switching;
        std::optional<StationPlaybackRestriction> expected;
    };
    const std::vector<Case> cases{
        {"no session", false, false, SessionRole::Owner, false, false, std::nullopt},
        {"personal owner", true, true, SessionRole::Owner, false, false, std::nullopt},
        {"public invitation", true, true, SessionRole::Owner, true, false,
         StationPlaybackRestriction::sharedSession},
        {"not personal", true, false, SessionRole::Owner, false, false,
         StationPlaybackRestriction::sharedSession},
        {"listener", true, true, SessionRole::Listener, false, false,
         StationPlaybackRestriction::sharedSession},
        {"device switch", false, false, SessionRole::Owner, false, true,
         StationPlaybackRestriction::remoteControl},
    };
    for (const auto &c : cases) {
        CurrentPlayManager manager;
        if (c.session) {
            ShareLink link;
            link.isPersonal = c.personal;
            manager.attachSharedSession(QStringLiteral("c"), ControllerMode::listenLoose, link,
                                        c.role);
        }
        manager.publicInvitationActive = c.invitation;
        if (c.switching) {
            manager.beginDeviceSwitch();
        }
        const CurrentPlayStationPolicy policy(&manager);
        EXPECT_EQ(policy.stationPlaybackRestriction(), c.expected) << c.name;
        EXPECT_EQ(policy.canPlayLocalStation(), !c.expected.has_value()) << c.name;
    }
    EXPECT_EQ(CurrentPlayStationPolicy::messageKey(StationPlaybackRestriction::remoteControl),
              QStringLiteral("stationPlaybackRequiresLocalDevice"));
}

TEST(CurrentPlayStation, RejectedStartsChangeNothing) {
    struct Case {
        const char *name;
        QString id;
        bool restricted;
        std::optional<int> restoreToken;
    };
    const std::vector<Case> cases{
        {"empty id", QString(), false, std::nullopt},
        {"shared session", QStringLiteral("ra.1"), true, std::nullopt},
        {"stale restore", QStringLiteral("ra.1"), false, -1},
    };
    for (const auto &c : cases) {
        ContinuityRig rig;
        rig.seed(rig.queueModel(rigSongs(2)));
        if (c.restricted) {
            ShareLink link;
            rig.manager.attachSharedSession(QStringLiteral("c"), ControllerMode::listenLoose, link,
                                            SessionRole::Listener);
        }
        const int version = rig.bloc->state().version();
        auto event = std::make_shared<PlayStationCurrentPlayEvent>();
        event->stationId = c.id;
        event->storefront = QStringLiteral("us");
        event->restoreGeneration = c.restoreToken;
        rig.bloc->add(event);
        rig.run(1'000);
        EXPECT_EQ(rig.bloc->state().version(), version) << c.name;
        EXPECT_EQ(rig.peer->count(QStringLiteral("playStation")), 0) << c.name;
    }
}

TEST(CurrentPlayStation, AStartedStationRecordsWhatThePlayerPlays) {
    ContinuityRig rig;
    stationTestPrepare(rig, {QStringLiteral("t0"), QStringLiteral("t1")});
    stationTestStart(rig);
    EXPECT_EQ(rig.peer->count(QStringLiteral("playStation")), 1);
    EXPECT_EQ(rig.vm().stationId, QStringLiteral("ra.1"));
    EXPECT_EQ(rig.vm().loadedSongsCount, 0);
    EXPECT_EQ(stationTestIds(*rig.vm().currentPlayModel), QStringList{QStringLiteral("t0")});
    EXPECT_FALSE(rig.bloc->state().isLoading());
    rig.peer->finishCurrentSong();
    rig.run(600);
    EXPECT_EQ(stationTestIds(*rig.vm().currentPlayModel),
              (QStringList{QStringLiteral("t0"), QStringLiteral("t1")}));
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 1);
    EXPECT_EQ(rig.vm().repeatState, RepeatState::none);
    rig.expectInvariants();
}

TEST(CurrentPlayStation, AStationTheHostRefusesShowsTheErrorAndThePreviousQueue) {
    ContinuityRig rig;
    rig.peer->stationAccepted = false;
    rig.seed(rig.queueModel(rigSongs(3), 1));
    stationTestStart(rig);
    ASSERT_NE(rig.bloc->state().error(), nullptr);
    try {
        std::rethrow_exception(rig.bloc->state().error());
    } catch (const utils::BaseException &error) {
        EXPECT_EQ(error.message().l10NKey(), QStringLiteral("errorControl"));
    }
    EXPECT_FALSE(rig.vm().stationId.has_value());
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 1);
    EXPECT_FALSE(rig.bloc->state().isLoading());
    EXPECT_FALSE(rig.bloc->stationCached());
}

TEST(CurrentPlayStation, OnlyNewSkipsLikedAndKnownSongs) {
    struct Case {
        const char *name;
        bool onlyNew;
        bool liked;
        bool known;
        int forwards;
        QStringList history;
    };
    const std::vector<Case> cases{
        {"filter off", false, true, true, 0, {QStringLiteral("t0")}},
        {"new song", true, false, false, 0, {QStringLiteral("t0")}},
        {"liked", true, true, false, 1, {QStringLiteral("t1")}},
        {"known", true, false, true, 1, {QStringLiteral("t1")}},
    };
    for (const auto &c : cases) {
        ContinuityRig rig;
        stationTestPrepare(rig, {QStringLiteral("t0"), QStringLiteral("t1")});
        rig.onlyNew = c.onlyNew;
        if (c.liked) {
            rig.catalogue.insert(QStringLiteral("t0"),
                                 rig.catalogue.value(QStringLiteral("t0"))->withRating(1));
        }
        if (c.known) {
            rig.known.insert(QStringLiteral("UST0"));
        }
        rig.transitions.clear();
        stationTestStart(rig);
        EXPECT_EQ(rig.peer->count(QStringLiteral("forward")), c.forwards) << c.name;
        EXPECT_EQ(stationTestIds(*rig.vm().currentPlayModel), c.history) << c.name;
        EXPECT_FALSE(rig.vm().stationSearchSkippedCount.has_value()) << c.name;
        const bool searched =
            std::any_of(rig.transitions.begin(), rig.transitions.end(),
                        [](const RigTransition &t) { return t.stationSkipped.value_or(0) > 0; });
        EXPECT_EQ(searched, c.forwards > 0) << c.name;
        rig.expectInvariants();
    }
}

// Golden "/player" trace: the station plays t0, t1, t0 again and t2; the
// repeat is skipped on the host, its entry remembered, and polls of it ignored.
TEST(CurrentPlayStationTrace, TheOnlyNewLoopSkipsARepeatOnce) {
    ContinuityRig rig;
    stationTestPrepare(rig, {QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t0"),
                             QStringLiteral("t2")});
    rig.onlyNew = true;
    stationTestStart(rig);
    rig.peer->finishCurrentSong();
    rig.run(600);
    rig.peer->finishCurrentSong();
    rig.run(600);
    EXPECT_EQ(rig.commands(),
              (QStringList{QStringLiteral("playStation"), QStringLiteral("forward")}));
    EXPECT_EQ(stationTestIds(*rig.vm().currentPlayModel),
              (QStringList{QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2")}));
    EXPECT_EQ(rig.bloc->continuity().rejectedEntryCount(), 1);
    // The host still reports the skipped entry once more: nothing happens.
    rig.sync(rigItem(QStringLiteral("t0"), QStringLiteral("entry-3")));
    rig.run(600);
    EXPECT_EQ(rig.peer->count(QStringLiteral("forward")), 1);
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 2);
    rig.expectInvariants();
}

// A station of only known songs: the search gives up after 40 skips, keeps
// the song that plays and says so.
TEST(CurrentPlayStationTrace, AStationOfOnlyKnownSongsStopsSkippingAfter40) {
    ContinuityRig rig;
    QStringList songs;
    for (int i = 0; i < 45; ++i) {
        songs << QStringLiteral("k") + QString::number(i);
        rig.known.insert(QStringLiteral("USK") + QString::number(i));
    }
    stationTestPrepare(rig, songs);
    rig.onlyNew = true;
    stationTestStart(rig);
    rig.run(5'000);
    EXPECT_EQ(rig.peer->count(QStringLiteral("forward")), 40);
    EXPECT_EQ(stationTestIds(*rig.vm().currentPlayModel), QStringList{QStringLiteral("k40")});
    EXPECT_FALSE(rig.vm().isSearchingStationSong());
    EXPECT_FALSE(rig.bloc->state().isLoading());
    // The state that kept the song carried the notice.
    const auto notice = std::find_if(rig.transitions.begin(), rig.transitions.end(),
                                     [](const RigTransition &t) { return t.hasError; });
    ASSERT_NE(notice, rig.transitions.end());
    EXPECT_EQ(notice->event, QStringLiteral("NativeSongLoadedCurrentPlayEvent"));
    EXPECT_EQ(notice->current, 0);
    int mostSkipped = 0;
    for (const auto &transition : rig.transitions) {
        mostSkipped = std::max(mostSkipped, transition.stationSkipped.value_or(0));
    }
    EXPECT_EQ(mostSkipped, 40);
    rig.expectInvariants();
}

TEST(CurrentPlayStationEntries, RejectedKeysAreBoundedAndAcceptedByKind) {
    CurrentPlayContinuity continuity(CurrentPlayContinuityDeps{.onlyNew = []() { return true; }});
    const std::optional<QString> station = QStringLiteral("ra.1");
    for (int i = 0; i < 513; ++i) {
        continuity.rejectStationPlaybackEntry(
            rigItem(QStringLiteral("x"), QStringLiteral("e") + QString::number(i)), station);
    }
    EXPECT_EQ(continuity.rejectedEntryCount(), 512);
    EXPECT_FALSE(continuity.wasRejectedStationPlaybackEntry(
        rigItem(QStringLiteral("x"), QStringLiteral("e0")), station));
    EXPECT_TRUE(continuity.wasRejectedStationPlaybackEntry(
        rigItem(QStringLiteral("x"), QStringLiteral("e1")), station));

    continuity.beginStationOnlyNewSession(QStringLiteral("ra.2"));
    const std::optional<QString> other = QStringLiteral("ra.2");
    continuity.rejectStationPlaybackEntry(rigItem(QStringLiteral("a")), other);
    continuity.rejectStationPlaybackEntry(rigItem(QStringLiteral("b"), QStringLiteral("e9")),
                                          other);
    EXPECT_EQ(CurrentPlayContinuity::stationPlaybackEntryKey(rigItem(QStringLiteral("a"))),
              QStringLiteral("item:a|Song a|"));
    continuity.acceptStationPlaybackEntry(rigItem(QStringLiteral("c")), other);
    EXPECT_EQ(continuity.rejectedEntryCount(), 1) << "item keys go, entry keys stay";
    // Another station begins its own session.
    EXPECT_FALSE(continuity.wasRejectedStationPlaybackEntry(
        rigItem(QStringLiteral("b"), QStringLiteral("e9")), QStringLiteral("ra.3")));
}

// A play request while a station song is searched: when the host holds an
// entry the search already rejected, it is skipped before playback resumes.
TEST(CurrentPlayStationTrace, APlayRequestDuringTheSearchSkipsARejectedEntryFirst) {
    for (const bool rejected : {true, false}) {
        ContinuityRig rig;
        stationTestPrepare(rig, {QStringLiteral("t0"), QStringLiteral("t1")});
        rig.onlyNew = true;
        stationTestStart(rig);
        const auto entry = rig.peer->currentEntry();
        ASSERT_TRUE(entry.has_value());
        if (rejected) {
            rig.bloc->continuity().rejectStationPlaybackEntry(rigItem(entry->id, entry->entryId),
                                                              QStringLiteral("ra.1"));
        }
        CurrentPlayViewModel searching = rig.vm();
        searching.stationSearchSkippedCount = 1;
        searching.playerStateType = PlayerStateType::pause;
        rig.seed(searching, true);
        rig.peer->playing = false;
        rig.peer->clearCalls();

        const auto done = rig.bloc->requestPlayback(PlayerStateType::play);
        const int refreshes = rig.handled(QStringLiteral("RefreshNativeCurrentPlayEvent"));
        rig.run(600);
        EXPECT_TRUE(done.isCompleted());
        // The request reads what the host holds before it commands anything.
        EXPECT_EQ(rig.peer->methods().value(0), QStringLiteral("nowPlayingInfo"));
        const QStringList expected =
            rejected ? QStringList{QStringLiteral("forward"), QStringLiteral("resume")}
                     : QStringList{QStringLiteral("resume")};
        EXPECT_EQ(rig.commands(), expected) << rejected;
        // The search goes on: a loading state, then a fresh read of the host.
        EXPECT_GE(rig.handled(QStringLiteral("RefreshNativeCurrentPlayEvent")), refreshes + 1);
        rig.expectInvariants();
    }
}

} // namespace
} // namespace lirva::app::playback::rig
