#pragma once

#include "app/services/network/realtime/realtime_client.h"
#include "app/services/network/realtime/realtime_random.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <memory>

namespace lirva::test::realtime {

namespace rt = ::lirva::app::services::network::realtime;

class RealtimeTestRandom final : public rt::RealtimeRandom {
public:
    double value = 0.0;
    [[nodiscard]] double nextUnit() override { return value; }
};

// A client against the fake server on virtual time. Every event of the
// client and its subscriptions is written to `events` as one line of text,
// which the tests compare.
class RealtimeClientFixture : public ::testing::Test {
protected:
    rt::RealtimeClient &makeClient(rt::RealtimeClientOptions options);
    rt::RealtimeClient &makeClient(const QString &token = QStringLiteral("conn-1"));
    rt::RealtimeSubscription *addSubscription(const QString &channel,
                                              rt::RealtimeSubscriptionOptions options = {});

    // Processes the loopback sockets until the event is logged.
    bool waitFor(const QString &event);
    bool waitUntil(const std::function<bool()> &condition);
    [[nodiscard]] bool logged(const QString &event) const { return events.contains(event); }
    [[nodiscard]] QStringList eventsStartingWith(const QString &prefix) const;

    utils::VirtualScheduler scheduler;
    RealtimeTestRandom random;
    FakeRealtimeServer server;
    std::unique_ptr<rt::RealtimeClient> client;
    QStringList events;
};

} // namespace lirva::test::realtime
