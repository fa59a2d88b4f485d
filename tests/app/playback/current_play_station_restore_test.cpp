// A station the host started is saved in the real "currentPlay" database and
// starts again on the host after a restart.
#include "cache/feature_databases.h"
#include "tests/app/playback/current_play_continuity_rig.h"
#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::playback::rig {
namespace {

using lirva::test::runTask;

TEST(CurrentPlayStationRestore, AStartedStationIsSavedAndStartsAgainAfterARestart) {
    QTemporaryDir folder;
    cache::SharedIsolatePool pool;
    utils::VirtualScheduler storeClock;
    auto store = std::make_unique<cache::CurrentPlayDriftManager>(folder.path(), storeClock, pool);
    {
        ContinuityRig rig(store.get());
        rig.catalogue.insert(QStringLiteral("ra.5"),
                             rigSong(QStringLiteral("ra.5"), QStringLiteral("USRA5")));
        rig.seed(CurrentPlayViewModel{});
        auto event = std::make_shared<PlayStationCurrentPlayEvent>();
        event->stationId = QStringLiteral("ra.5");
        event->storefront = QStringLiteral("gb");
        event->title = QStringLiteral("Five");
        rig.bloc->add(event);
        rig.run(1'500);
        runTask(rig.bloc->cacheWritesSettledAsync());
        EXPECT_TRUE(rig.bloc->stationCached());
        const auto saved = runTask(store->getItemAsync(QStringLiteral("currentState")));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ((*saved)["station"]["id"], "ra.5");
        EXPECT_EQ((*saved)["station"]["storefront"], "gb");
        EXPECT_EQ((*saved)["station"]["title"], "Five");
        // Songs the station plays do not replace the saved station.
        rig.run(2'000);
        runTask(rig.bloc->cacheWritesSettledAsync());
    }
    {
        ContinuityRig restarted(store.get());
        runTask(restarted.bloc->loadFromCache());
        restarted.run(1'500);
        ASSERT_EQ(restarted.peer->count(QStringLiteral("playStation")), 1);
        EXPECT_EQ(restarted.peer->calls().front().arguments.value("storefront", std::string()),
                  "gb");
        EXPECT_EQ(restarted.vm().stationId, QStringLiteral("ra.5"));
        EXPECT_EQ(restarted.vm().stationTitle, QStringLiteral("Five"));
        runTask(restarted.bloc->cacheWritesSettledAsync());
    }
    runTask(store->close());
}

} // namespace
} // namespace lirva::app::playback::rig
