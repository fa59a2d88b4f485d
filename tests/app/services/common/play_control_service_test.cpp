/*
 * Checks that opening the play control shows its route at once and refreshes 16 ms later, measured
 * on a virtual clock.
 */
#include "app/services/common/play_control_service.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::services::common {
namespace {

TEST(PlayControlService, EachOpenShowsTheRouteOnceAndRefreshes16MsLater) {
    utils::VirtualScheduler scheduler;
    int opened = 0;
    int refreshed = 0;
    PlayControlService service(scheduler,
                               {[&opened]() { ++opened; }, [&refreshed]() { ++refreshed; }});
    service.open();
    EXPECT_EQ(opened, 1);
    scheduler.advance(15);
    EXPECT_EQ(refreshed, 0);
    scheduler.advance(1);
    EXPECT_EQ(refreshed, 1);
    // Two opens at the same moment are not merged: each shows the route and schedules its own
    // refresh, so both counts go from 1 to 3.
    service.open();
    service.open();
    scheduler.advance(16);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(refreshed, 3);
}

} // namespace
} // namespace lirva::app::services::common
