#pragma once

#include "app/services/network/realtime/realtime_events.h"
#include "app/services/network/realtime/realtime_retry_timer.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

namespace lirva::realtime::wire {
class Publication;
class Reply;
class SubscribeResult;
} // namespace lirva::realtime::wire

namespace lirva::app::services::network::realtime {

class RealtimeClient;

// A subscription ended (or was never started) while someone waited for it.
class RealtimeUnsubscribedError : public std::runtime_error {
public:
    RealtimeUnsubscribedError(quint32 code, const QString &reason)
        : std::runtime_error(
              QStringLiteral("unsubscribed %1: %2").arg(code).arg(reason).toStdString())
        , m_code(code) {}
    [[nodiscard]] quint32 code() const { return m_code; }

private:
    quint32 m_code;
};

struct RealtimeSubscriptionOptions {
    // Sent with the subscribe request; empty for a channel that needs none.
    QString token;
    // Asked for a new token when the server says the one sent expired or its
    // time is up. Empty text means the user may not subscribe any more.
    std::function<QCoro::Task<QString>()> getToken;
    bool positioned = false;
    bool recoverable = false;
    bool joinLeave = false;
    qint64 minResubscribeDelayMs = 500;
    qint64 maxResubscribeDelayMs = 20'000;
};

// One channel of a client. Created by RealtimeClient::newSubscription and
// owned by the client; it follows the client's connection on its own: it
// subscribes once connected, goes back to subscribing when the connection
// drops and resubscribes (recovering what it missed, when recoverable) after
// the client reconnects.
class RealtimeSubscription : public QObject {
    Q_OBJECT
public:
    ~RealtimeSubscription() override;

    [[nodiscard]] const QString &channel() const { return m_channel; }
    [[nodiscard]] RealtimeSubscriptionState state() const { return m_state; }
    // The last position seen (positioned or recoverable streams only).
    [[nodiscard]] std::optional<RealtimeStreamPosition> streamPosition() const;

    void subscribe();
    void unsubscribe();

    // Completes with the subscribed event once the subscription is (or, when
    // it already is, was last) subscribed. Throws RealtimeUnsubscribedError
    // when it ends or is not subscribing, utils::TimeoutError after
    // `timeoutMs` on the scheduler.
    [[nodiscard]] QCoro::Task<RealtimeSubscribedEvent> subscribedAsync(qint64 timeoutMs);

signals:
    void subscribing(quint32 code, const QString &reason);
    void subscribed(const RealtimeSubscribedEvent &event);
    void unsubscribed(quint32 code, const QString &reason);
    void publication(const RealtimePublicationEvent &event);
    void errorOccurred(const RealtimeError &error);

private:
    friend class RealtimeClient;

    RealtimeSubscription(RealtimeClient &client, QString channel,
                         RealtimeSubscriptionOptions options, utils::Scheduler &scheduler);

    // Called by the client.
    void onClientConnected();
    void onTransportLost();
    void onClientClosed();
    void onPublication(const ::lirva::realtime::wire::Publication &publication);
    void onUnsubscribePush(quint32 code, const QString &reason);

    void setSubscribing(quint32 code, const QString &reason);
    void setUnsubscribed(quint32 code, const QString &reason, bool sendUnsubscribe);
    void sendSubscribe();
    void sendSubscribeWithToken(const QString &token);
    void onSubscribeReply(const ::lirva::realtime::wire::Reply &reply);
    void onSubscribed(const ::lirva::realtime::wire::SubscribeResult &result);
    void scheduleResubscribe();
    void refreshToken();
    void requestToken(bool forRefresh);
    QCoro::Task<void> fetchTokenAsync(quint64 generation, quint64 request, bool forRefresh);
    void onToken(bool failed, const QString &token, const QString &message, bool forRefresh);
    void sendRefresh();

    RealtimeClient *m_client;
    QString m_channel;
    RealtimeSubscriptionOptions m_options;
    utils::Scheduler *m_scheduler;
    RealtimeSubscriptionState m_state = RealtimeSubscriptionState::Unsubscribed;
    QString m_token;
    bool m_refreshRequired = false;
    // The stream position once the server has given one.
    bool m_hasPosition = false;
    quint64 m_offset = 0;
    QString m_epoch;
    bool m_inFlight = false;
    int m_resubscribeAttempts = 0;
    // Bumped whenever the subscription leaves the state a pending reply or
    // token request belonged to, so that a late one is dropped.
    quint64 m_generation = 0;
    utils::Timer m_resubscribeTimer;
    RealtimeRetryTimer m_refreshTimer;
    utils::Timer m_tokenTimer;
    quint64 m_tokenRequest = 0;
    // Settled by the next subscribed or unsubscribed event.
    utils::SharedCompletion<RealtimeSubscribedEvent> m_ready;
    RealtimeSubscribedEvent m_lastSubscribed;
};

} // namespace lirva::app::services::network::realtime
