/*
 * Builds the client under test and turns its signals, and those of its subscriptions, into lines
 * of text in one shared log. The tests then wait on that log or compare its lines, so the exact
 * wording and order of the values here are part of what they expect. makeClient must come before
 * addSubscription, which uses the current client. The wait functions pump the event loop and the
 * virtual scheduler together, since the client depends on both.
 */
#include "tests/app/services/network/realtime/realtime_client_test_support.h"

namespace lirva::test::realtime {

// Overwrites any endpoint in the options with the fake server's address. The signals are connected
// before the client is returned, so the log misses nothing from connectToServer on. A second call
// replaces the client but leaves the earlier lines in the log.
rt::RealtimeClient &RealtimeClientFixture::makeClient(rt::RealtimeClientOptions options) {
    options.endpoint = server.url();
    client = std::make_unique<rt::RealtimeClient>(std::move(options), scheduler, random);
    // The client is also the context object of its own connections, so they end with it.
    QObject::connect(client.get(), &rt::RealtimeClient::connecting, client.get(),
                     [this](quint32 code, const QString &reason) {
                         events << QStringLiteral("connecting %1 %2").arg(code).arg(reason);
                     });
    QObject::connect(
        client.get(), &rt::RealtimeClient::connected, client.get(),
        [this](const rt::RealtimeConnectedEvent &) { events << QStringLiteral("connected"); });
    QObject::connect(client.get(), &rt::RealtimeClient::disconnected, client.get(),
                     [this](quint32 code, const QString &reason) {
                         events << QStringLiteral("disconnected %1 %2").arg(code).arg(reason);
                     });
    QObject::connect(client.get(), &rt::RealtimeClient::errorOccurred, client.get(),
                     [this](const rt::RealtimeError &error) {
                         events << QStringLiteral("error %1 %2").arg(error.type).arg(error.code);
                     });
    return *client;
}

// Covers the common case of a fixed token; without an argument it is conn-1.
rt::RealtimeClient &RealtimeClientFixture::makeClient(const QString &token) {
    rt::RealtimeClientOptions options;
    options.token = token;
    return makeClient(std::move(options));
}

// Creates the subscription on the current client and logs its signals, returning it without
// subscribing. The channel is copied into the lambdas, because the reference parameter may be gone
// when a signal fires.
rt::RealtimeSubscription *
RealtimeClientFixture::addSubscription(const QString &channel,
                                       rt::RealtimeSubscriptionOptions options) {
    auto *subscription = client->newSubscription(channel, std::move(options));
    QObject::connect(
        subscription, &rt::RealtimeSubscription::subscribing, subscription,
        [this, channel](quint32 code, const QString &reason) {
            events << QStringLiteral("subscribing %1 %2 %3").arg(channel).arg(code).arg(reason);
        });
    QObject::connect(subscription, &rt::RealtimeSubscription::subscribed, subscription,
                     [this, channel](const rt::RealtimeSubscribedEvent &event) {
                         QString line =
                             QStringLiteral("subscribed %1 recovered=%2 wasRecovering=%3")
                                 .arg(channel)
                                 .arg(int(event.recovered))
                                 .arg(int(event.wasRecovering));
                         // The position is optional and is added just when present. A full line
                         // reads "subscribed news recovered=1 wasRecovering=1 offset=2 epoch=e1",
                         // with the flags written as 0 or 1.
                         if (event.streamPosition) {
                             line += QStringLiteral(" offset=%1 epoch=%2")
                                         .arg(event.streamPosition->offset)
                                         .arg(event.streamPosition->epoch);
                         }
                         events << line;
                     });
    QObject::connect(
        subscription, &rt::RealtimeSubscription::unsubscribed, subscription,
        [this, channel](quint32 code, const QString &reason) {
            events << QStringLiteral("unsubscribed %1 %2 %3").arg(channel).arg(code).arg(reason);
        });
    QObject::connect(subscription, &rt::RealtimeSubscription::publication, subscription,
                     [this](const rt::RealtimePublicationEvent &event) {
                         // The channel comes from the event, not from the captured name, so a
                         // publication delivered under the wrong channel shows in the log.
                         events << QStringLiteral("publication %1 %2 %3")
                                       .arg(event.channel, QString::fromUtf8(event.data))
                                       .arg(event.offset);
                     });
    QObject::connect(
        subscription, &rt::RealtimeSubscription::errorOccurred, subscription,
        [this, channel](const rt::RealtimeError &error) {
            events << QStringLiteral("suberror %1 %2 %3").arg(channel, error.type).arg(error.code);
        });
    return subscription;
}

// Looks through the whole log, so a line that is already there ends the wait at once. To wait for
// a repeat, clear the log first or count the lines. On failure the whole log goes into the test
// output.
bool RealtimeClientFixture::waitFor(const QString &event) {
    const bool seen = waitUntil([this, event]() { return events.contains(event); });
    if (!seen) {
        ADD_FAILURE() << "never logged: " << event.toStdString() << "\nlog:\n"
                      << events.join(QLatin1Char('\n')).toStdString();
    }
    return seen;
}

// Runs the scheduler's pending work before each check, because work queued there would not run
// from the Qt event loop alone.
bool RealtimeClientFixture::waitUntil(const std::function<bool()> &condition) {
    return pumpUntil([this, &condition]() {
        scheduler.runPending();
        return condition();
    });
}

// Keeps the log's order and repeats, so the size of the result is the number of such events.
QStringList RealtimeClientFixture::eventsStartingWith(const QString &prefix) const {
    QStringList matching;
    for (const auto &event : events) {
        if (event.startsWith(prefix)) {
            matching << event;
        }
    }
    return matching;
}

} // namespace lirva::test::realtime
