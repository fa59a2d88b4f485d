#include "app/catalogue/artist_store.h"
#include "app/catalogue/song_store.h"
#include "app/core/di/service_container.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_di.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/play_control_service.h"
#include "cache/drift_manager.h"
#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::playback {
namespace {

using core::di::ServiceContainer;

// Both scopes of the registration in a container of its own.
class CurrentPlayDiTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentPlayDi di(folder.path());
        di.registerServiceBaseScope(container, core::di::Environment::test);
        lirva::test::runTask(container.allReady());
        container.pushNewScope(QStringLiteral("screenUser"));
        di.registerScreenUserScope(container, core::di::Environment::test);
    }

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
    container.registerSingleton(songStore);
    container.registerSingleton(artistStore);
    const auto primary = container.get<CurrentPlayBloc>();
    const auto speaker =
        CurrentPlayDi::deviceRegistry(container)->activate(QStringLiteral("speaker"));
    EXPECT_EQ(primary->storeSubscriptionCount(), 4);
    EXPECT_EQ(speaker->storeSubscriptionCount(), 1);

    emit songStore->songRating(catalogue::UpdateRatingSong{QStringLiteral("1"), 1, std::nullopt,
                                                           std::nullopt, std::nullopt});
    emit songStore->artistRating(catalogue::UpdateRatingSong{
        QStringLiteral("1"), 0, std::nullopt, std::nullopt, QStringLiteral("art-1")});
    artistStore->add(QStringLiteral("art-1"));
    const QString rating = QStringLiteral("SyncSongRatingCurrentPlayEvent");
    const QString artist = QStringLiteral("RefreshArtistCurrentPlayEvent");
    EXPECT_EQ(primary->handledCount(rating), 1);
    EXPECT_EQ(primary->handledCount(artist), 2);
    EXPECT_EQ(speaker->handledCount(rating), 1);
    EXPECT_EQ(speaker->handledCount(artist), 0);

    lirva::test::runTask(primary->closeAsync());
    EXPECT_EQ(primary->storeSubscriptionCount(), 0);
    emit songStore->songRating(catalogue::UpdateRatingSong{QStringLiteral("2"), 1, std::nullopt,
                                                           std::nullopt, std::nullopt});
    EXPECT_EQ(primary->handledCount(rating), 1);
    EXPECT_EQ(speaker->handledCount(rating), 2);
    lirva::test::runTask(CurrentPlayDi::cacheManager(container)->close());
}

} // namespace
} // namespace lirva::app::playback
