/*
 * Exercises the ledger that remembers which command ids were handed over and tracks one pending
 * command, one submission and one timed check. The tests drive it directly, with a virtual
 * scheduler in place of real time, so a check fires only when the test advances the clock. Pending
 * and submitting ids are held separately: one may be c1 while the other is c2.
 */
#include "app/shared_playback/command_ledger.h"

#include "utils/virtual_scheduler.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

namespace lirva::app::shared_playback {
namespace {

QString commandId(int n) {
    return QStringLiteral("c") + QString::number(n);
}

TEST(CommandLedgerTest, ACommandIsHandedOverOnceAmongTheLast128) {
    utils::VirtualScheduler scheduler;
    CommandLedger ledger(scheduler);
    EXPECT_TRUE(ledger.handOver(commandId(0)));
    EXPECT_FALSE(ledger.handOver(commandId(0)));
    // Ids 1 to 127 join id 0, which fills the memory to exactly 128; a refused repeat takes no
    // place of its own.
    for (int n = 1; n < 128; ++n) {
        ASSERT_TRUE(ledger.handOver(commandId(n)));
    }
    // 128 remembered: the first is still known.
    EXPECT_FALSE(ledger.handOver(commandId(0)));
    // The 129th pushes the first out.
    EXPECT_TRUE(ledger.handOver(commandId(128)));
    // Id 0 counts as new again and takes a place, which costs the oldest id its own; 127 is recent
    // enough to stay known.
    EXPECT_TRUE(ledger.handOver(commandId(0)));
    EXPECT_FALSE(ledger.handOver(commandId(127)));

    ledger.forgetHandedOver();
    EXPECT_TRUE(ledger.handOver(commandId(127)));
}

TEST(CommandLedgerTest, ClearingDropsThePendingCommandItsSubmissionAndItsCheck) {
    utils::VirtualScheduler scheduler;
    QObject context;
    CommandLedger ledger(scheduler);
    PendingPlaybackCommand pending;
    pending.commandId = QStringLiteral("c1");
    ledger.setPending(pending);
    ledger.beginSubmitting(QStringLiteral("c1"));
    int checks = 0;
    ledger.armCheck(2'000, &context, [&checks]() { ++checks; });
    EXPECT_TRUE(ledger.isPending(QStringLiteral("c1")));
    EXPECT_FALSE(ledger.isPending(QStringLiteral("c2")));

    // Another submission took over: ending the first one leaves it.
    ledger.beginSubmitting(QStringLiteral("c2"));
    // Ending is matched by id, so a late end from c1 cannot wipe out the submission of c2.
    ledger.endSubmitting(QStringLiteral("c1"));
    EXPECT_EQ(ledger.submitting(), QStringLiteral("c2"));

    ledger.clear();
    // Time moves to the very moment the check was due, so a check that survived the clearing would
    // be counted.
    scheduler.advance(2'000);
    EXPECT_EQ(checks, 0);
    EXPECT_FALSE(ledger.pending().has_value());
    EXPECT_FALSE(ledger.submitting().has_value());
}

TEST(CommandLedgerTest, ArmingTheCheckAgainReplacesTheOneBefore) {
    utils::VirtualScheduler scheduler;
    QObject context;
    CommandLedger ledger(scheduler);
    QStringList fired;
    ledger.armCheck(2'000, &context, [&fired]() { fired << QStringLiteral("expiry"); });
    ledger.armCheck(500, &context, [&fired]() { fired << QStringLiteral("retry"); });
    // Advancing past both due times shows that the first check was dropped, not just overtaken:
    // only the one armed for 500 ms may fire.
    scheduler.advance(2'000);
    EXPECT_EQ(fired, QStringList{QStringLiteral("retry")});
}

} // namespace
} // namespace lirva::app::shared_playback
