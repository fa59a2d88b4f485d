/*
 * Checks on virtual clocks that DateConstants::shared gives one memo per clock, and that a memo
 * keeps its instant for a second.
 */
#include "cache/date_constants.h"

#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::cache {
namespace {

TEST(DateConstants, EveryUserOfOneClockSharesOneMemoForASecond) {
    utils::VirtualScheduler clock(1'700'000'000'000);
    const std::shared_ptr<DateConstants> first = DateConstants::shared(clock);
    const std::shared_ptr<DateConstants> second = DateConstants::shared(clock);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->nowFast(), 1'700'000'000'000);
    // At 999 ms the memo still holds.
    clock.advance(999);
    // Read by another manager within the second: the same instant.
    EXPECT_EQ(second->nowFast(), 1'700'000'000'000);
    // The thousandth millisecond ends it, and the clock is read anew.
    clock.advance(1);
    EXPECT_EQ(second->nowFast(), 1'700'000'001'000);
}

// The clocks start at different instants, so a shared memo would show in the values too.
TEST(DateConstants, AnotherClockKeepsItsOwnMemo) {
    utils::VirtualScheduler one(1'000'000);
    utils::VirtualScheduler other(5'000'000);
    const std::shared_ptr<DateConstants> a = DateConstants::shared(one);
    const std::shared_ptr<DateConstants> b = DateConstants::shared(other);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->nowFast(), 1'000'000);
    EXPECT_EQ(b->nowFast(), 5'000'000);
}

} // namespace
} // namespace lirva::cache
