#include "app/base/di/service_container.h"
#include "app/core/main.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "cache/feature_databases.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/run_task.h"
#include "toolkit/view_controller.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lirva::app::core {
namespace {

using Json = nlohmann::ordered_json;
using lirva::test::runTask;

// Runs the application's loop once and ends it the way Quit, the last
// window closing and a quit signal all end it.
void runAndQuit() {
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Current play registered as the app registers it, its cache in a temporary
// folder. The primary bloc runs on the program's scheduler, whose 1,000 ms
// debounce cannot pass within the few turns of the loop a test takes; the
// bound of the end runs on a virtual one.
class QuitFlushTest : public ::testing::Test {
protected:
    void SetUp() override {
        playback::CurrentPlayDi di(folder.path());
        di.registerServiceBaseScope(container, base::di::Environment::test);
        runTask(container.allReady());
        container.pushNewScope(QStringLiteral("screenUser"));
        di.registerScreenUserScope(container, base::di::Environment::test);
    }
    void TearDown() override { QObject::disconnect(teardown); }

    // What the folder's "currentPlay" database holds, read with a connection
    // of its own after the app has ended.
    std::optional<Json> saved(const char *key, bool list) {
        utils::VirtualScheduler readScheduler;
        cache::SharedIsolatePool pool;
        cache::CurrentPlayDriftManager store(folder.path(), readScheduler, pool);
        auto value = list ? runTask(store.getListItemAsync(QString::fromLatin1(key)))
                          : runTask(store.getItemAsync(QString::fromLatin1(key)));
        runTask(store.close());
        return value;
    }

    QTemporaryDir folder;
    base::di::ServiceContainer container;
    toolkit::ViewController controller;
    utils::VirtualScheduler scheduler;
    QMetaObject::Connection teardown;
};

// The queue is saved 1,000 ms after its last change; the app ends right
// after the change: the queue is in the file all the same.
TEST_F(QuitFlushTest, TheEndOfTheLoopWritesTheQueueStillInsideItsDebounce) {
    const auto bloc = container.get<playback::CurrentPlayBloc>();
    auto event = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
    event->currentPlayModel = playback::CurrentPlayModel(
        QStringLiteral("Queue"),
        playback::CurrentPlayModel::Args{0, playback::harness::harnessSongs(3)});
    event->song = event->currentPlayModel.currentSong();
    bloc->add(std::move(event));
    for (int turn = 0; turn < 1'000 && !bloc->hasPendingSave(); ++turn) {
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(bloc->hasPendingSave());

    teardown = Main::tearDownWhenQuitting(controller, container, scheduler);
    runAndQuit();

    EXPECT_FALSE(container.isRegistered<playback::CurrentPlayBloc>()); // torn down
    const auto state = saved("currentState", false);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ((*state)["name"], "Queue");
    const auto songs = saved("currentSongs", true);
    ASSERT_TRUE(songs.has_value());
    EXPECT_EQ(songs->size(), 3U);
}

// Without a queue the end writes nothing and does not wait: the bound's
// scheduler never moves here, so a wait would never end.
TEST_F(QuitFlushTest, TheEndWithoutAQueueWritesNothing) {
    teardown = Main::tearDownWhenQuitting(controller, container, scheduler);
    runAndQuit();
    EXPECT_FALSE(container.isRegistered<playback::CurrentPlayBloc>());
    EXPECT_FALSE(saved("currentState", false).has_value());
}

// The end waits for the pending writes for 3,000 ms at most.
TEST(FinishPendingWrites, GivesUpOnAWriteThatHangsAfter3000Ms) {
    utils::VirtualScheduler scheduler;
    bool waitingAt2999 = false;
    QTimer::singleShot(0, [&]() {
        scheduler.advance(2'999);
        QTimer::singleShot(0, [&]() {
            waitingAt2999 = true;
            scheduler.advance(1);
        });
    });
    const bool ended = Main::finishPendingWrites(scheduler.sleepAsync(60'000), scheduler,
                                                 Main::kPendingWritesBoundMs);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(waitingAt2999);
    EXPECT_EQ(scheduler.monotonicMs(), 3'000);
    // The write given up on ends before the test does: it would otherwise
    // stay suspended on this clock, with the run that awaits it.
    scheduler.advance(57'000);
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST(FinishPendingWrites, EndsWhenTheWritesEnd) {
    utils::VirtualScheduler scheduler;
    QTimer::singleShot(0, [&]() { scheduler.advance(500); });
    EXPECT_TRUE(Main::finishPendingWrites(scheduler.sleepAsync(500), scheduler, 3'000));
    EXPECT_EQ(scheduler.monotonicMs(), 500);
    // Writes that are already done: no loop at all.
    EXPECT_TRUE(
        Main::finishPendingWrites([]() -> QCoro::Task<void> { co_return; }(), scheduler, 3'000));
    EXPECT_EQ(scheduler.monotonicMs(), 500);
}

} // namespace
} // namespace lirva::app::core
