/*
 * Puts the realtime client behind the link interface: calls go to the client, and the signals of
 * the connection and of the current subscription are passed on as the link's own. The connection's
 * signals are wired once, in the constructor; the subscription's are wired anew by subscribe() and
 * cut by unsubscribe().
 */
#include "app/shared_playback/shared_playback_realtime_link.h"

#include "utils/random_source.h"
#include "utils/scheduler.h"

namespace lirva::app::shared_playback {

namespace rt = services::network::realtime;

SharedPlaybackRealtimeClientLink::SharedPlaybackRealtimeClientLink(
    rt::RealtimeClientOptions options, utils::Scheduler &scheduler, utils::RandomSource &random)
    : m_client(new rt::RealtimeClient(std::move(options), scheduler, random)) {
    // Parentage makes the link own the client, so the plain pointer is not deleted by hand.
    m_client->setParent(this);
    QObject::connect(m_client, &rt::RealtimeClient::connecting, this,
                     &SharedPlaybackRealtimeLink::connecting);
    QObject::connect(m_client, &rt::RealtimeClient::connected, this,
                     &SharedPlaybackRealtimeLink::connected);
    QObject::connect(m_client, &rt::RealtimeClient::disconnected, this,
                     &SharedPlaybackRealtimeLink::disconnected);
    QObject::connect(m_client, &rt::RealtimeClient::errorOccurred, this,
                     &SharedPlaybackRealtimeLink::errorOccurred);
}

rt::RealtimeClientState SharedPlaybackRealtimeClientLink::state() const {
    return m_client->state();
}

void SharedPlaybackRealtimeClientLink::connectToServer() {
    m_client->connectToServer();
}

void SharedPlaybackRealtimeClientLink::disconnectFromServer() {
    m_client->disconnectFromServer();
}

void SharedPlaybackRealtimeClientLink::subscribe(const QString &channel,
                                                 rt::RealtimeSubscriptionOptions options) {
    // Ends the previous subscription first, so that a second subscribe() replaces it instead of
    // adding to it.
    unsubscribe();
    rt::RealtimeSubscription *const subscription =
        m_client->newSubscription(channel, std::move(options));
    m_subscription = subscription;
    QObject::connect(subscription, &rt::RealtimeSubscription::subscribing, this,
                     &SharedPlaybackRealtimeLink::subscribing);
    QObject::connect(subscription, &rt::RealtimeSubscription::unsubscribed, this,
                     &SharedPlaybackRealtimeLink::unsubscribed);
    QObject::connect(subscription, &rt::RealtimeSubscription::errorOccurred, this,
                     &SharedPlaybackRealtimeLink::subscriptionErrorOccurred);
    QObject::connect(subscription, &rt::RealtimeSubscription::publication, this,
                     &SharedPlaybackRealtimeLink::publication);
    QObject::connect(subscription, &rt::RealtimeSubscription::subscribed, this,
                     &SharedPlaybackRealtimeLink::subscribed);
    // Started after the connects, so that signals raised during the call already reach the link's
    // listeners.
    subscription->subscribe();
}

void SharedPlaybackRealtimeClientLink::unsubscribe() {
    // The member is cleared before the calls below, so a nested unsubscribe() finds nothing to do.
    const QPointer<rt::RealtimeSubscription> subscription = m_subscription;
    m_subscription = nullptr;
    if (subscription) {
        // Cut before the subscription is ended, so its closing signals are not passed on:
        // unsubscribe() is not answered by `unsubscribed`.
        QObject::disconnect(subscription, nullptr, this, nullptr);
        subscription->unsubscribe();
        m_client->removeSubscription(subscription);
    }
}

} // namespace lirva::app::shared_playback
