#include "app/base/di/service_container.h"
#include "app/core/home/home_di.h"
#include "app/core/home/home_warm_up.h"
#include "app/discovery/feed_bloc.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::core::home {
namespace {

// Home as the app puts it together: the feed of the artists the user likes
// is read once, 11 s after the first home page, past the caches, through
// the registered provider.
TEST(HomeDiWarmUp, ReadsTheFeedPastItsCachesElevenSecondsAfterTheFirstHome) {
    base::di::ServiceContainer container;
    auto scheduler = std::make_shared<utils::VirtualScheduler>();
    container.registerSingleton<utils::Scheduler>(scheduler);
    QStringList asked;
    app::discovery::FeedProviderDeps deps;
    deps.likedArtistIds = []() { return QStringList{QStringLiteral("900000001")}; };
    deps.storeFront = []() { return QStringLiteral("us"); };
    deps.artists = [&asked, scheduler](QStringList ids, QString storeFront,
                                       bool useCache) -> QCoro::Task<std::vector<apple::Artist>> {
        asked.push_back(ids.join(u',') + QLatin1Char('/') + storeFront +
                        (useCache ? QStringLiteral("+cache") : QString()) + QLatin1Char('@') +
                        QString::number(scheduler->monotonicMs()));
        co_return std::vector<apple::Artist>{};
    };
    deps.albums = [](QStringList, QString, bool) -> QCoro::Task<std::vector<apple::Album>> {
        co_return std::vector<apple::Album>{};
    };
    container.registerSingleton(std::make_shared<app::discovery::FeedProvider>(std::move(deps)));
    HomeDi home;
    home.registerScreenUserScope(container, base::di::Environment::test);

    ASSERT_TRUE(HomeDi::warmUp(container)->start());
    EXPECT_FALSE(HomeDi::warmUp(container)->start());
    scheduler->advance(10'999);
    EXPECT_TRUE(asked.isEmpty());
    scheduler->advance(1);
    ASSERT_TRUE(test::pumpUntil([&asked]() { return !asked.isEmpty(); }, *scheduler));
    EXPECT_EQ(asked, QStringList{QStringLiteral("900000001/us@11000")});
    // Once per process: nothing more however long home stays.
    scheduler->advance(60'000);
    EXPECT_EQ(asked.size(), 1);
}

// One rebuild signal per signed-in user: a request reaches every home page
// that follows it, once each.
TEST(HomeDiRebuilds, ARequestReachesEachFollowerOnce) {
    base::di::ServiceContainer container;
    HomeDi home;
    home.registerScreenUserScope(container, base::di::Environment::test);
    ASSERT_EQ(HomeDi::rebuilds(container), HomeDi::rebuilds(container));
    int first = 0;
    int second = 0;
    QObject firstPage;
    {
        QObject secondPage;
        QObject::connect(HomeDi::rebuilds(container).get(), &HomeRebuilds::requested, &firstPage,
                         [&first]() { ++first; });
        QObject::connect(HomeDi::rebuilds(container).get(), &HomeRebuilds::requested, &secondPage,
                         [&second]() { ++second; });
        HomeDi::rebuilds(container)->request();
    }
    // A page that is gone hears nothing more.
    HomeDi::rebuilds(container)->request();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

} // namespace
} // namespace lirva::app::core::home
