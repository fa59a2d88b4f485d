/*
 * Registers the playback services in a fresh container and checks what comes out: which bloc
 * receives commands, which store signals each bloc follows and where a queue's source is recorded.
 * The base scope has to be registered and ready before the user scope is pushed on top. Tests that
 * need stores or recents add them to the container before building or fetching the blocs that use
 * them. Each test closes the cache at its end, while the container and its temporary folder still
 * exist.
 */
#include "app/base/di/service_container.h"
#include "app/catalogue/artist_store.h"
#include "app/catalogue/song_store.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_di.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/play_control_service.h"
#include "app/services/common/recent_plays.h"
#include "cache/drift_manager.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::playback {
namespace {

using base::di::ServiceContainer;

// Both scopes of the registration in a container of its own.
class CurrentPlayDiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registration works inside the temporary folder, which keeps one test's data apart
        // from another's.
        CurrentPlayDi di(folder.path());
        di.registerServiceBaseScope(container, base::di::Environment::test);
        lirva::test::runTask(container.allReady());
        // Pushed between the two registrations so that the second one lands in the new scope,
        // above the base services it can draw on.
        container.pushNewScope(QStringLiteral("screenUser"));
        di.registerScreenUserScope(container, base::di::Environment::test);
    }

    // Declared before the container and so destroyed after it: the folder remains while the
    // container's services are torn down.
    QTemporaryDir folder;
    ServiceContainer container;
};

TEST_F(CurrentPlayDiTest, CommandsGoToTheSelectedDevicesBloc) {
    const auto primary = container.get<CurrentPlayBloc>();
    EXPECT_TRUE(primary->bindNativeState());
    EXPECT_EQ(primary->logger().name(), QStringLiteral("flowCurrentPlay"));
    EXPECT_EQ(CurrentPlayDi::bloc(container), primary);
    EXPECT_NE(CurrentPlayDi::manager(container), nullptr);
    EXPECT_NE(CurrentPlayDi::cacheManager(container), nullptr);

    const auto registry = CurrentPlayDi::deviceRegistry(container);
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->primaryBloc(), primary);
    const auto speaker = registry->activate(QStringLiteral("speaker"));
    EXPECT_FALSE(speaker->bindNativeState());
    EXPECT_EQ(speaker->logger().name(), QStringLiteral("flowCurrentPlay:speaker"));
    // The same lookup gave the primary bloc above and gives it again after the removal below. A
    // caller that holds on to an earlier result would keep commanding the old device.
    EXPECT_EQ(CurrentPlayDi::bloc(container), speaker);

    registry->removeDevice(QStringLiteral("speaker"));
    EXPECT_EQ(CurrentPlayDi::bloc(container), primary);
    lirva::test::runTask(CurrentPlayDi::cacheManager(container)->close());
}

TEST_F(CurrentPlayDiTest, ThePlayControlServiceIsRegistered) {
    EXPECT_NE(container.get<services::common::PlayControlService>(), nullptr);
    lirva::test::runTask(CurrentPlayDi::cacheManager(container)->close());
}

// The stores' news through the app's bloc factory: every bloc follows song
// ratings; only the bloc of this computer's player follows artist ratings
// and resolved songs, until it closes.
TEST_F(CurrentPlayDiTest, TheBlocsFollowTheStoresTheirRoleNeeds) {
    auto songStore = std::make_shared<catalogue::SongStore>();
    auto artistStore = std::make_shared<catalogue::ArtistStore>();
    // Both stores go in before any bloc is fetched, so the blocs can find them when they
    // subscribe.
    container.registerSingleton(songStore);
    container.registerSingleton(artistStore);
    const auto primary = container.get<CurrentPlayBloc>();
    const auto speaker =
        CurrentPlayDi::deviceRegistry(container)->activate(QStringLiteral("speaker"));
    // The speaker's single subscription is the one for song ratings. The primary bloc has that one
    // and three more.
    EXPECT_EQ(primary->storeSubscriptionCount(), 4);
    EXPECT_EQ(speaker->storeSubscriptionCount(), 1);

    emit songStore->songRating(catalogue::UpdateRatingSong{QStringLiteral("1"), 1, std::nullopt,
                                                           std::nullopt, std::nullopt});
    // The artist rating and the added artist each cause one refresh in the primary bloc, which
    // makes the 2 expected below. The speaker follows neither and stays at 0.
    emit songStore->artistRating(catalogue::UpdateRatingSong{
        QStringLiteral("1"), 0, std::nullopt, std::nullopt, QStringLiteral("art-1")});
    artistStore->add(QStringLiteral("art-1"));
    const QString rating = QStringLiteral("SyncSongRatingCurrentPlayEvent");
    const QString artist = QStringLiteral("RefreshArtistCurrentPlayEvent");
    EXPECT_EQ(primary->handledCount(rating), 1);
    EXPECT_EQ(primary->handledCount(artist), 2);
    EXPECT_EQ(speaker->handledCount(rating), 1);
    EXPECT_EQ(speaker->handledCount(artist), 0);

    // Closing ends the subscriptions, so the second rating reaches only the speaker: its count
    // goes from 1 to 2 while the primary's stays at 1.
    lirva::test::runTask(primary->closeAsync());
    EXPECT_EQ(primary->storeSubscriptionCount(), 0);
    emit songStore->songRating(catalogue::UpdateRatingSong{QStringLiteral("2"), 1, std::nullopt,
                                                           std::nullopt, std::nullopt});
    EXPECT_EQ(primary->handledCount(rating), 1);
    EXPECT_EQ(speaker->handledCount(rating), 2);
    lirva::test::runTask(CurrentPlayDi::cacheManager(container)->close());
}

// Keeps the recorded ids in one list per kind, so a source filed under the wrong kind shows up in
// the wrong list.
class CurrentPlayDiTestRecents final : public services::common::RecentPlays {
public:
    void song(const QString &id) override { songs << id; }
    void album(const QString &id) override { albums << id; }
    void playlist(const QString &id) override { playlists << id; }
    QStringList songs;
    QStringList albums;
    QStringList playlists;
};

// A queue started from an album or a playlist records it as recently played
// through the recents the container holds.
TEST_F(CurrentPlayDiTest, TheSourceOfAQueueIsRecordedAsRecent) {
    auto recents = std::make_shared<CurrentPlayDiTestRecents>();
    // The template argument files the object under the interface. Without it the type would be
    // deduced as the test class, and a lookup by RecentPlays would not match.
    container.registerSingleton<services::common::RecentPlays>(recents);
    utils::VirtualScheduler scheduler;
    // The deps come from the container, and with them the recents registered above. Only the
    // scheduler and the cache are then replaced, so the test drives the handlers itself and the
    // bloc runs without a cache.
    CurrentPlayBlocDeps deps = currentPlayBlocDeps(container);
    deps.scheduler = &scheduler;
    deps.cache = nullptr;
    auto bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
    // "pl.7" must end up as a playlist and "1440" as an album. "/songRecent" is neither, so both
    // lists still hold exactly one entry after three plays.
    for (const QString &source :
         {QStringLiteral("pl.7"), QStringLiteral("1440"), QStringLiteral("/songRecent")}) {
        auto play = std::make_shared<PlaySongsCurrentPlayEvent>();
        play->currentPlayModel = CurrentPlayModel(
            QStringLiteral("Queue"), CurrentPlayModel::Args{.current = 0,
                                                            .songs = harness::harnessSongs(2),
                                                            .sourceId = source});
        // The song is taken from the model, so the event and its queue agree on what plays first.
        play->song = play->currentPlayModel.currentSong();
        bloc->add(std::move(play));
        // Drained in each round, so one play request is worked off before the next is added.
        scheduler.runPending();
    }
    EXPECT_EQ(bloc->handledCount(QStringLiteral("PlaySongsCurrentPlayEvent")), 3);
    EXPECT_EQ(recents->playlists, QStringList{QStringLiteral("pl.7")});
    EXPECT_EQ(recents->albums, QStringList{QStringLiteral("1440")});
    lirva::test::runTask(bloc->closeAsync());
    lirva::test::runTask(CurrentPlayDi::cacheManager(container)->close());
}

} // namespace
} // namespace lirva::app::playback
