#pragma once

#include "app/services/network/realtime/realtime_random.h"

#include "app/services/network/realtime/realtime_events.h"
#include "app/services/network/realtime/realtime_retry_timer.h"
#include "app/services/network/realtime/realtime_subscription.h"
#include "utils/scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWebSocket;

namespace lirva::realtime::wire {
class Command;
class Reply;
class Push;
} // namespace lirva::realtime::wire

namespace lirva::app::services::network::realtime {

struct RealtimeClientOptions {
    // "ws://" or "wss://" address of the server's WebSocket endpoint.
    QUrl endpoint;
    // The connection token; when empty and getToken is set, it is asked for
    // before the first connect.
    QString token;
    // Asked for a new token when the server says the one sent expired, and
    // before the token's time is up. Empty text means the user may not
    // connect any more: the client then stops with "unauthorized".
    std::function<QCoro::Task<QString>()> getToken;
    QByteArray data;
    QString name = QStringLiteral("lirva");
    QString version;
    // A command without a reply for this long counts as failed.
    qint64 timeoutMs = 10'000;
    qint64 minReconnectDelayMs = 500;
    qint64 maxReconnectDelayMs = 20'000;
    // How much later than the interval the server announced its ping may
    // come before the connection is taken for dead.
    qint64 maxServerPingDelayMs = 10'000;
};

// A client of the realtime publish/subscribe server: one WebSocket speaking
// the protocol's Protobuf encoding, reconnecting on its own after transient
// failures with a randomised growing delay, with any number of channel
// subscriptions. Every timer runs on the injected scheduler.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    RealtimeClient(RealtimeClientOptions options, utils::Scheduler &scheduler,
                   RealtimeRandom &random, QObject *parent = nullptr);
    ~RealtimeClient() override;

    [[nodiscard]] RealtimeClientState state() const { return m_state; }
    [[nodiscard]] const QString &clientId() const { return m_clientId; }

    void connectToServer();
    void disconnectFromServer();

    // Throws std::invalid_argument when the channel already has one.
    RealtimeSubscription *newSubscription(const QString &channel,
                                          RealtimeSubscriptionOptions options = {});
    [[nodiscard]] RealtimeSubscription *subscription(const QString &channel) const;
    // Unsubscribes and forgets it; it is deleted on the next turn.
    void removeSubscription(RealtimeSubscription *subscription);

signals:
    void connecting(quint32 code, const QString &reason);
    void connected(const RealtimeConnectedEvent &event);
    void disconnected(quint32 code, const QString &reason);
    void errorOccurred(const RealtimeError &error);

private:
    friend class RealtimeSubscription;

    using ReplyHandler = std::function<void(const ::lirva::realtime::wire::Reply &)>;
    struct PendingCommand {
        ReplyHandler onReply;
        std::function<void()> onTimeout;
        utils::Scheduler::TimerId timer = 0;
    };
    struct TokenAnswer {
        bool failed = false;
        QString token;
        QString message;
    };

    // Sends a command and calls `onReply` with its reply or `onTimeout` when
    // none comes within the limit. Both are dropped when the transport closes.
    void sendCommand(::lirva::realtime::wire::Command &command, ReplyHandler onReply,
                     std::function<void()> onTimeout);
    void sendFrame(const QByteArray &frame);

    void startTransport();
    void openSocket();
    void sendConnect();
    void onConnectReply(const ::lirva::realtime::wire::Reply &reply);
    void onFrame(const QByteArray &frame);
    void onReply(const ::lirva::realtime::wire::Reply &reply);
    void onPush(const ::lirva::realtime::wire::Push &push);
    void onSocketClosed(quint64 generation);
    // A code the server closed with or pushed: reconnect or stop for good.
    void handleServerDisconnect(quint32 code, const QString &reason);
    // Closes the socket and comes back after the back-off delay.
    void reconnectAfterFailure(quint32 code, const QString &reason);
    void stop(quint32 code, const QString &reason);
    void closeTransport();
    void restartPingTimer();
    void refreshToken();
    void requestToken(bool forRefresh);
    QCoro::Task<void> fetchTokenAsync(quint64 generation, quint64 request, bool forRefresh);
    void armTokenTimer(quint64 generation, bool forRefresh);
    void onConnectToken(const TokenAnswer &answer);
    void onRefreshToken(const TokenAnswer &answer);
    void dropPending();

    RealtimeClientOptions m_options;
    utils::Scheduler *m_scheduler;
    RealtimeRandom *m_random;
    RealtimeClientState m_state = RealtimeClientState::Disconnected;
    QString m_token;
    bool m_refreshRequired = false;
    QString m_clientId;
    QPointer<QWebSocket> m_socket;
    // Bumped for every socket opened and every stop, so late signals of an
    // older socket and late token answers are dropped.
    quint64 m_generation = 0;
    bool m_transportOpen = false;
    quint32 m_nextCommandId = 1;
    std::map<quint32, PendingCommand> m_pending;
    int m_reconnectAttempts = 0;
    qint64 m_pingIntervalMs = 0;
    bool m_sendPong = false;
    utils::Timer m_reconnectTimer;
    utils::Timer m_pingTimer;
    RealtimeRetryTimer m_refreshTimer;
    utils::Timer m_tokenTimer;
    // One token request at a time: a late answer of an older one is dropped.
    quint64 m_tokenRequest = 0;
    // Insertion order is the order subscriptions (re)subscribe in.
    std::vector<QPointer<RealtimeSubscription>> m_subscriptions;
};

} // namespace lirva::app::services::network::realtime
