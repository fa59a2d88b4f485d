#pragma once

#include "app/services/network/realtime/realtime_client.h"
#include "app/services/network/realtime/realtime_events.h"
#include "app/services/network/realtime/realtime_subscription.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace lirva::utils {
class RandomSource;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::shared_playback {

// The session's realtime channel as the coordinator uses it: one connection
// carrying one subscription. The signals are the connection's and the
// subscription's own, in their order.
class SharedPlaybackRealtimeLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual services::network::realtime::RealtimeClientState state() const = 0;
    virtual void connectToServer() = 0;
    virtual void disconnectFromServer() = 0;
    // Makes the link's one subscription and starts it.
    virtual void subscribe(const QString &channel,
                           services::network::realtime::RealtimeSubscriptionOptions options) = 0;
    // Ends and drops the subscription, if any.
    virtual void unsubscribe() = 0;

signals:
    void connecting(quint32 code, const QString &reason);
    void connected(const lirva::app::services::network::realtime::RealtimeConnectedEvent &event);
    void disconnected(quint32 code, const QString &reason);
    void errorOccurred(const lirva::app::services::network::realtime::RealtimeError &error);

    void subscribing(quint32 code, const QString &reason);
    void subscribed(const lirva::app::services::network::realtime::RealtimeSubscribedEvent &event);
    void unsubscribed(quint32 code, const QString &reason);
    void
    publication(const lirva::app::services::network::realtime::RealtimePublicationEvent &event);
    void
    subscriptionErrorOccurred(const lirva::app::services::network::realtime::RealtimeError &error);
};

// Makes the link of one connect from the connection's options.
using SharedPlaybackRealtimeLinkFactory = std::function<std::unique_ptr<SharedPlaybackRealtimeLink>(
    services::network::realtime::RealtimeClientOptions options)>;

// The link over the realtime WebSocket client.
class SharedPlaybackRealtimeClientLink final : public SharedPlaybackRealtimeLink {
    Q_OBJECT
public:
    SharedPlaybackRealtimeClientLink(services::network::realtime::RealtimeClientOptions options,
                                     utils::Scheduler &scheduler, utils::RandomSource &random);

    [[nodiscard]] services::network::realtime::RealtimeClientState state() const override;
    void connectToServer() override;
    void disconnectFromServer() override;
    void subscribe(const QString &channel,
                   services::network::realtime::RealtimeSubscriptionOptions options) override;
    void unsubscribe() override;

private:
    services::network::realtime::RealtimeClient *m_client;
    QPointer<services::network::realtime::RealtimeSubscription> m_subscription;
};

} // namespace lirva::app::shared_playback
