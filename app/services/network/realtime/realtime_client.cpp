/*
 * Keeps one WebSocket session to the publish/subscribe server alive. An attempt runs from
 * startTransport, through an optional token request, to openSocket, sendConnect and
 * onConnectReply, which marks the client Connected and wakes the waiting subscriptions. Incoming
 * frames pass through onFrame and onReply to a pending command, a subscription or the ping timer.
 * Failures end either in reconnectAfterFailure, which schedules another attempt, or in stop, which
 * waits for connectToServer. Both go through closeTransport, whose bump of m_generation makes
 * callbacks of the old connection ignore themselves. Since signal handlers may delete or stop the
 * client, code after an emit often checks a QPointer, the state or the generation.
 */
#include "app/services/network/realtime/realtime_client.h"

#include "app/services/network/realtime/realtime_frame_codec.h"
#include "app/services/network/realtime/realtime_random.h"
#include "utils/spawn.h"

#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketHandshakeOptions>

#include <exception>
#include <stdexcept>

namespace lirva::app::services::network::realtime {

namespace {

const QString kRealtimeSubprotocol = QStringLiteral("centrifuge-protobuf");

// Server codes: 3000-3499 and 4000-4499 ask the client to come back,
// 3500-3999 and 4500-4999 tell it to stay away (bad token, banned, ...).
bool realtimeClientCodeReconnects(quint32 code) {
    // Codes below 3000 also count as a reason to reconnect. For example 3499 and 4100 give true,
    // 3500 and 4500 give false.
    return code < 3500 || (code >= 4000 && code < 4500);
}

} // namespace

// The initialisers read m_options, not `options`, which has been moved from by then. This relies
// on m_options being declared ahead of m_token and the timers in the class.
RealtimeClient::RealtimeClient(RealtimeClientOptions options, utils::Scheduler &scheduler,
                               RealtimeRandom &random, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_scheduler(&scheduler)
    , m_random(&random)
    , m_token(m_options.token)
    , m_reconnectTimer(scheduler)
    , m_pingTimer(scheduler)
    , m_refreshTimer(scheduler, random, m_options.minReconnectDelayMs,
                     m_options.maxReconnectDelayMs, this, [this]() { refreshToken(); })
    , m_tokenTimer(scheduler) {}

// The socket's signals are cut before abort(), which may emit disconnected at once and would
// otherwise run onSocketClosed on a client that is being destroyed. The socket object itself is a
// child of the client.
RealtimeClient::~RealtimeClient() {
    dropPending();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

// Does nothing unless the client is Disconnected, so a second call during an attempt is harmless.
// The state changes before the signal goes out, and it is checked again afterwards because a
// handler may have called disconnectFromServer or deleted the client.
void RealtimeClient::connectToServer() {
    if (m_state != RealtimeClientState::Disconnected) {
        return;
    }
    m_reconnectAttempts = 0;
    m_state = RealtimeClientState::Connecting;
    const QPointer<RealtimeClient> self(this);
    emit connecting(RealtimeCodes::kConnectCalled, QStringLiteral("connect called"));
    if (!self || m_state != RealtimeClientState::Connecting) {
        return;
    }
    startTransport();
}

void RealtimeClient::disconnectFromServer() {
    stop(RealtimeCodes::kDisconnectCalled, QStringLiteral("disconnect called"));
}

RealtimeSubscription *RealtimeClient::newSubscription(const QString &channel,
                                                      RealtimeSubscriptionOptions options) {
    if (subscription(channel) != nullptr) {
        throw std::invalid_argument("the channel already has a subscription");
    }
    // The constructor is private to the client; the client is the parent.
    auto *created = new RealtimeSubscription(*this, channel, std::move(options), *m_scheduler);
    created->setParent(this);
    // The list holds QPointers and owns nothing: a subscription deleted elsewhere leaves a null
    // entry, which lookups skip and removeSubscription sweeps out.
    m_subscriptions.emplace_back(created);
    return created;
}

RealtimeSubscription *RealtimeClient::subscription(const QString &channel) const {
    for (const auto &existing : m_subscriptions) {
        if (existing && existing->channel() == channel) {
            return existing.data();
        }
    }
    return nullptr;
}

void RealtimeClient::removeSubscription(RealtimeSubscription *removed) {
    if (removed == nullptr) {
        return;
    }
    // The entry goes before unsubscribe() runs, so code reacting to the unsubscribe no longer
    // finds the channel here and may create a new subscription for it. Deletion is deferred
    // because the call may come from one of the subscription's own signals.
    std::erase_if(m_subscriptions, [removed](const QPointer<RealtimeSubscription> &existing) {
        return existing.isNull() || existing.data() == removed;
    });
    removed->unsubscribe();
    removed->deleteLater();
}

// Entered from connectToServer and from the reconnect timer. Without a getToken callback the
// stored token is used as it is, even when empty; with one, a token is fetched first if none is
// stored or the server has called the last one expired.
void RealtimeClient::startTransport() {
    if (m_state != RealtimeClientState::Connecting) {
        return;
    }
    if ((m_token.isEmpty() || m_refreshRequired) && m_options.getToken) {
        requestToken(false);
        return;
    }
    openSocket();
}

void RealtimeClient::requestToken(bool forRefresh) {
    // A connect token starts a new attempt; a refresh keeps the socket's.
    const quint64 generation = forRefresh ? m_generation : ++m_generation;
    // The timer must be armed first: that advances m_tokenRequest, and the fetch on the next line
    // is given the same number. Timer and fetch then compete for it, and the first to finish
    // advances the number again so that the other is ignored.
    armTokenTimer(generation, forRefresh);
    utils::spawn(fetchTokenAsync(generation, m_tokenRequest, forRefresh));
}

void RealtimeClient::armTokenTimer(quint64 generation, bool forRefresh) {
    const quint64 request = ++m_tokenRequest;
    m_tokenTimer.startSingleShot(m_options.timeoutMs, this,
                                 [this, generation, request, forRefresh]() {
                                     if (generation != m_generation || request != m_tokenRequest) {
                                         return;
                                     }
                                     // Retires this request, so an answer that arrives after the
                                     // timeout fails the number check in fetchTokenAsync. The
                                     // timeout is then handled like any other failed answer.
                                     ++m_tokenRequest;
                                     TokenAnswer answer;
                                     answer.failed = true;
                                     answer.message = QStringLiteral("token request timed out");
                                     if (forRefresh) {
                                         onRefreshToken(answer);
                                     } else {
                                         onConnectToken(answer);
                                     }
                                 });
}

QCoro::Task<void> RealtimeClient::fetchTokenAsync(quint64 generation, quint64 request,
                                                  bool forRefresh) {
    const QPointer<RealtimeClient> self(this);
    // The copy lives in the coroutine frame, so the callable and whatever it captured stay alive
    // while the token is awaited, even if the client is destroyed meanwhile.
    const auto getToken = m_options.getToken;
    TokenAnswer answer;
    try {
        answer.token = co_await getToken();
    } catch (const std::exception &error) {
        answer.failed = true;
        answer.message = QString::fromUtf8(error.what());
    } catch (...) {
        answer.failed = true;
        answer.message = QStringLiteral("token request failed");
    }
    // `self` has to be tested first, because the other two conditions read members. A mismatch
    // means the connection was closed, a newer request began or the timeout already answered this
    // one.
    if (!self || generation != m_generation || request != m_tokenRequest) {
        co_return;
    }
    ++m_tokenRequest;
    m_tokenTimer.stop();
    if (forRefresh) {
        onRefreshToken(answer);
    } else {
        onConnectToken(answer);
    }
}

// Sorts the answer into three outcomes: a failed request is retried after the back-off delay, an
// empty token stops the client, and a usable token is stored and leads on to the socket. On
// failure m_refreshRequired keeps its value, so an expired token is still not reused by the next
// attempt.
void RealtimeClient::onConnectToken(const TokenAnswer &answer) {
    if (m_state != RealtimeClientState::Connecting) {
        return;
    }
    if (answer.failed) {
        emit errorOccurred({QStringLiteral("connectToken"), 0, answer.message, true});
        reconnectAfterFailure(RealtimeCodes::kTransportClosed,
                              QStringLiteral("connect token failed"));
        return;
    }
    if (answer.token.isEmpty()) {
        stop(RealtimeCodes::kUnauthorized, QStringLiteral("unauthorized"));
        return;
    }
    m_token = answer.token;
    m_refreshRequired = false;
    openSocket();
}

void RealtimeClient::openSocket() {
    // Drops what is left of an earlier socket and advances m_generation. The generation must be
    // read after this call, or the lambdas below would carry an outdated number and ignore their
    // own socket.
    closeTransport();
    const quint64 generation = m_generation;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // A larger message makes Qt close the socket with CloseCodeTooMuchData, which onSocketClosed
    // turns into a stop with kMessageSizeLimit.
    socket->setMaxAllowedIncomingMessageSize(RealtimeFrameCodec::kMaxFrameBytes);
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, [this, generation]() {
        if (generation != m_generation) {
            return;
        }
        // Must be set before sendConnect, since sendCommand silently drops commands while the
        // transport is not open.
        m_transportOpen = true;
        sendConnect();
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, generation](const QByteArray &frame) {
                if (generation == m_generation) {
                    onFrame(frame);
                }
            });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, generation](const QString &) {
        if (generation != m_generation) {
            return;
        }
        emit errorOccurred({QStringLiteral("protocol"), RealtimeCodes::kBadProtocol,
                            QStringLiteral("text frame on a binary connection"), false});
        stop(RealtimeCodes::kBadProtocol, QStringLiteral("bad protocol"));
    });
    connect(socket, &QWebSocket::disconnected, this,
            [this, generation]() { onSocketClosed(generation); });
    // The state check leaves errors on a live socket to the disconnected signal. If both signals
    // arrive for one failure, the first has already advanced the generation through closeTransport
    // and the second is ignored.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, generation](QAbstractSocket::SocketError) {
                // A failed handshake or refused connection may end without a
                // disconnected signal.
                if (generation == m_generation && m_socket &&
                    m_socket->state() == QAbstractSocket::UnconnectedState) {
                    onSocketClosed(generation);
                }
            });
    QWebSocketHandshakeOptions handshake;
    handshake.setSubprotocols({kRealtimeSubprotocol});
    socket->open(QNetworkRequest(m_options.endpoint), handshake);
}

void RealtimeClient::sendConnect() {
    wire::Command command;
    auto *request = command.mutable_connect();
    request->set_token(m_token.toStdString());
    if (!m_options.data.isEmpty()) {
        request->set_data(m_options.data.toStdString());
    }
    request->set_name(m_options.name.toStdString());
    request->set_version(m_options.version.toStdString());
    // No reply within timeoutMs is treated as a broken transport: the socket is closed and a new
    // attempt follows after the back-off delay.
    sendCommand(
        command, [this](const wire::Reply &reply) { onConnectReply(reply); },
        [this]() {
            emit errorOccurred({QStringLiteral("connect"), RealtimeCodes::kTimeout,
                                QStringLiteral("timeout"), true});
            reconnectAfterFailure(RealtimeCodes::kTransportClosed,
                                  QStringLiteral("connect timeout"));
        });
}

void RealtimeClient::onConnectReply(const wire::Reply &reply) {
    if (m_state != RealtimeClientState::Connecting) {
        return;
    }
    if (reply.has_error()) {
        const auto &error = reply.error();
        const QString message = QString::fromStdString(error.message());
        const QPointer<RealtimeClient> self(this);
        emit errorOccurred({QStringLiteral("connect"), error.code(), message, error.temporary()});
        if (!self || m_state != RealtimeClientState::Connecting) {
            return;
        }
        // Makes startTransport ask getToken for a new token on the next attempt, although m_token
        // is not empty.
        if (error.code() == RealtimeCodes::kTokenExpired) {
            m_refreshRequired = true;
        }
        // An expired token is retried even when the server does not mark the error temporary. For
        // example, code 109 with temporary unset reconnects, while code 105 with temporary unset
        // stops the client.
        if (error.code() < 100 || error.temporary() ||
            error.code() == RealtimeCodes::kTokenExpired) {
            reconnectAfterFailure(RealtimeCodes::kTransportClosed, message);
        } else {
            stop(error.code(), message);
        }
        return;
    }
    const auto &result = reply.connect();
    // The state must be Connected before restartPingTimer, which returns without arming in any
    // other state. Resetting the attempt count here makes the next outage start again from the
    // shortest back-off step.
    m_state = RealtimeClientState::Connected;
    m_clientId = QString::fromStdString(result.client());
    m_reconnectAttempts = 0;
    m_refreshTimer.resetFailures();
    // The server gives the interval in seconds: 25 becomes 25000 ms, and with the default extra
    // delay of 10000 ms the connection is given up after 35000 ms without a ping.
    m_pingIntervalMs = static_cast<qint64>(result.ping()) * 1000;
    m_sendPong = result.pong();
    restartPingTimer();
    if (result.expires()) {
        m_refreshTimer.startAfterTtl(result.ttl());
    }
    RealtimeConnectedEvent event;
    event.clientId = m_clientId;
    event.version = QString::fromStdString(result.version());
    event.data = QByteArray::fromStdString(result.data());
    const QPointer<RealtimeClient> self(this);
    const quint64 generation = m_generation;
    emit connected(event);
    // Subscriptions waiting for the connection subscribe now, in the order
    // they were made.
    const auto subscriptions = m_subscriptions;
    for (const auto &waiting : subscriptions) {
        if (!self || generation != m_generation) {
            return;
        }
        if (waiting && waiting->state() == RealtimeSubscriptionState::Subscribing) {
            waiting->onClientConnected();
        }
    }
}

// Numbers the command, registers its handlers and sends it as a frame of its own. When the
// transport is not open it returns without calling either handler, so callers must not count on
// one of them running.
void RealtimeClient::sendCommand(wire::Command &command, ReplyHandler onReply,
                                 std::function<void()> onTimeout) {
    if (!m_transportOpen || !m_socket) {
        return;
    }
    // Id 0 marks pushes and pings in replies, so it must not be given to a command. After
    // 4294967295 the counter wraps to 0 and is moved on to 1.
    if (m_nextCommandId == 0) {
        m_nextCommandId = 1;
    }
    const quint32 id = m_nextCommandId++;
    command.set_id(id);
    QByteArray frame;
    RealtimeFrameCodec::append(frame, command);
    PendingCommand pending;
    pending.onReply = std::move(onReply);
    pending.onTimeout = std::move(onTimeout);
    pending.timer = m_scheduler->schedule(m_options.timeoutMs, this, [this, id]() {
        const auto found = m_pending.find(id);
        if (found == m_pending.end()) {
            return;
        }
        // The handler is moved out and its entry erased before the call, because it may close the
        // transport, and dropPending would then destroy the function while it runs. A reply
        // arriving later finds no entry and is dropped.
        const auto onTimeoutHandler = std::move(found->second.onTimeout);
        m_pending.erase(found);
        if (onTimeoutHandler) {
            onTimeoutHandler();
        }
    });
    m_pending[id] = std::move(pending);
    sendFrame(frame);
}

void RealtimeClient::sendFrame(const QByteArray &frame) {
    if (m_socket && m_transportOpen) {
        m_socket->sendBinaryMessage(frame);
    }
}

// The whole frame is decoded before any reply is handled, so one malformed message means none of
// the frame takes effect. Such a frame stops the client instead of reconnecting.
void RealtimeClient::onFrame(const QByteArray &frame) {
    std::vector<wire::Reply> replies;
    try {
        replies = RealtimeFrameCodec::decodeReplies(frame);
    } catch (const RealtimeProtocolError &error) {
        const QPointer<RealtimeClient> self(this);
        emit errorOccurred({QStringLiteral("protocol"), RealtimeCodes::kBadProtocol,
                            QString::fromUtf8(error.what()), false});
        if (self) {
            stop(RealtimeCodes::kBadProtocol, QStringLiteral("bad protocol"));
        }
        return;
    }
    const QPointer<RealtimeClient> self(this);
    const quint64 generation = m_generation;
    for (const auto &reply : replies) {
        onReply(reply);
        // A reply may have closed the connection: the rest of the frame
        // belonged to it.
        if (!self || generation != m_generation) {
            return;
        }
    }
}

// Routes by id: a non-zero id answers a command in m_pending, and id 0 carries either a push or a
// ping. The pending entry is removed before its handler runs, since the handler may clear the
// whole map.
void RealtimeClient::onReply(const wire::Reply &reply) {
    if (reply.id() != 0) {
        const auto found = m_pending.find(reply.id());
        if (found == m_pending.end()) {
            return; // late reply to a command that timed out
        }
        m_scheduler->cancel(found->second.timer);
        const auto handler = std::move(found->second.onReply);
        m_pending.erase(found);
        if (handler) {
            handler(reply);
        }
        return;
    }
    if (reply.has_push()) {
        onPush(reply.push());
        return;
    }
    // An empty reply is the server's ping.
    restartPingTimer();
    // The pong is a command with no fields and no id. It serialises to nothing, so the frame is a
    // single zero byte, the length prefix. It bypasses sendCommand because no reply is awaited.
    if (m_sendPong) {
        QByteArray frame;
        RealtimeFrameCodec::append(frame, wire::Command());
        sendFrame(frame);
    }
}

// A disconnect concerns the whole connection and is handled before any channel lookup. Pushes for
// a channel without a subscription are dropped, such as a publication still under way when
// removeSubscription was called.
void RealtimeClient::onPush(const wire::Push &push) {
    if (push.has_disconnect()) {
        handleServerDisconnect(push.disconnect().code(),
                               QString::fromStdString(push.disconnect().reason()));
        return;
    }
    RealtimeSubscription *target = subscription(QString::fromStdString(push.channel()));
    if (target == nullptr) {
        return;
    }
    if (push.has_pub()) {
        target->onPublication(push.pub());
    } else if (push.has_unsubscribe()) {
        target->onUnsubscribePush(push.unsubscribe().code(),
                                  QString::fromStdString(push.unsubscribe().reason()));
    }
}

void RealtimeClient::onSocketClosed(quint64 generation) {
    if (generation != m_generation || !m_socket) {
        return;
    }
    // These values are read before anything below closes the transport, which resets
    // m_transportOpen and clears m_socket.
    const bool wasOpen = m_transportOpen;
    const auto code = static_cast<quint32>(m_socket->closeCode());
    const QString reason = m_socket->closeReason();
    m_transportOpen = false;
    if (m_state == RealtimeClientState::Disconnected) {
        return;
    }
    // A socket that never opened has no close code from the server, so it simply reconnects. For
    // an open one the code decides: 1001 reconnects as a closed transport, 3005 reconnects with
    // the server's own code, and 3501 stops the client.
    if (!wasOpen) {
        reconnectAfterFailure(RealtimeCodes::kTransportClosed, QStringLiteral("transport closed"));
    } else if (code == QWebSocketProtocol::CloseCodeTooMuchData) {
        stop(RealtimeCodes::kMessageSizeLimit, QStringLiteral("message size limit exceeded"));
    } else if (code >= 3000) {
        handleServerDisconnect(code, reason);
    } else {
        reconnectAfterFailure(RealtimeCodes::kTransportClosed, QStringLiteral("transport closed"));
    }
}

void RealtimeClient::handleServerDisconnect(quint32 code, const QString &reason) {
    if (realtimeClientCodeReconnects(code)) {
        reconnectAfterFailure(code, reason);
    } else {
        stop(code, reason);
    }
}

// Works from Connecting as well as Connected. Only the fall from Connected emits connecting and
// tells the subscriptions; a failed retry just schedules the next one, as the outage has already
// been announced.
void RealtimeClient::reconnectAfterFailure(quint32 code, const QString &reason) {
    closeTransport();
    if (m_state == RealtimeClientState::Disconnected) {
        return;
    }
    const bool wasConnected = m_state == RealtimeClientState::Connected;
    m_state = RealtimeClientState::Connecting;
    // The counter is passed before it is incremented, so the first failure after a successful
    // connect uses attempt 0.
    const qint64 delay = realtimeBackoffMs(m_reconnectAttempts++, m_options.minReconnectDelayMs,
                                           m_options.maxReconnectDelayMs, m_random->nextUnit());
    m_reconnectTimer.startSingleShot(delay, this, [this]() { startTransport(); });
    if (!wasConnected) {
        return;
    }
    const QPointer<RealtimeClient> self(this);
    emit connecting(code, reason);
    const auto subscriptions = m_subscriptions;
    for (const auto &lost : subscriptions) {
        if (!self || m_state != RealtimeClientState::Connecting) {
            return;
        }
        if (lost) {
            lost->onTransportLost();
        }
    }
}

// Ends the session until connectToServer is called again, and does nothing if already
// Disconnected. Subscriptions are told first and the disconnected signal follows. The loop gives
// up if a handler deletes the client or starts a new connection.
void RealtimeClient::stop(quint32 code, const QString &reason) {
    if (m_state == RealtimeClientState::Disconnected) {
        return;
    }
    if (m_socket && m_transportOpen) {
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    }
    closeTransport();
    // closeTransport leaves this timer running. Were it not stopped, a connectToServer call soon
    // afterwards would put the client in Connecting, and the old timer could then start a second
    // attempt on top of the new one.
    m_reconnectTimer.stop();
    m_state = RealtimeClientState::Disconnected;
    const QPointer<RealtimeClient> self(this);
    const auto subscriptions = m_subscriptions;
    for (const auto &lost : subscriptions) {
        if (!self || m_state != RealtimeClientState::Disconnected) {
            return;
        }
        if (lost) {
            lost->onClientClosed();
        }
    }
    if (self) {
        emit disconnected(code, reason);
    }
}

// Cancels the timers and discards the handlers without calling them. Whoever sent a command learns
// of the loss from the state change, not from onReply or onTimeout.
void RealtimeClient::dropPending() {
    for (const auto &[id, pending] : m_pending) {
        m_scheduler->cancel(pending.timer);
    }
    m_pending.clear();
}

// Tears down everything tied to one connection but leaves m_state and the reconnect timer to the
// caller. It can be called with no socket, in which case it still cancels an outstanding token
// request by advancing the generation.
void RealtimeClient::closeTransport() {
    ++m_generation;
    dropPending();
    m_pingTimer.stop();
    m_refreshTimer.stop();
    m_tokenTimer.stop();
    m_transportOpen = false;
    if (m_socket) {
        QWebSocket *socket = m_socket.data();
        // The member is cleared and the signals are cut before close(), so closing does not lead
        // back into onSocketClosed. The socket is deleted later because this may be running inside
        // one of its own signals.
        m_socket = nullptr;
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
}

// Armed after the connect reply and again on each ping; other replies and pushes do not extend it.
// An interval of 0 means the server announced no pings, and silence is then not treated as a
// failure.
void RealtimeClient::restartPingTimer() {
    if (m_pingIntervalMs <= 0 || m_state != RealtimeClientState::Connected) {
        return;
    }
    m_pingTimer.startSingleShot(m_pingIntervalMs + m_options.maxServerPingDelayMs, this, [this]() {
        reconnectAfterFailure(RealtimeCodes::kNoPing, QStringLiteral("no ping"));
    });
}

void RealtimeClient::refreshToken() {
    if (m_state != RealtimeClientState::Connected || !m_options.getToken) {
        return;
    }
    requestToken(true);
}

// Replaces the token while the connection stays up. A failed fetch, a temporary server error or a
// timeout only schedules another try through m_refreshTimer; an empty token or a lasting server
// error stops the client.
void RealtimeClient::onRefreshToken(const TokenAnswer &answer) {
    if (m_state != RealtimeClientState::Connected) {
        return;
    }
    m_tokenTimer.stop();
    if (answer.failed) {
        emit errorOccurred({QStringLiteral("refresh"), 0, answer.message, true});
        m_refreshTimer.retry();
        return;
    }
    if (answer.token.isEmpty()) {
        stop(RealtimeCodes::kUnauthorized, QStringLiteral("unauthorized"));
        return;
    }
    // Stored before the server confirms it, so a reconnect from here on already sends the new
    // token.
    m_token = answer.token;
    wire::Command command;
    command.mutable_refresh()->set_token(m_token.toStdString());
    sendCommand(
        command,
        [this](const wire::Reply &reply) {
            if (reply.has_error()) {
                const auto &error = reply.error();
                const QString message = QString::fromStdString(error.message());
                const QPointer<RealtimeClient> self(this);
                emit errorOccurred(
                    {QStringLiteral("refresh"), error.code(), message, error.temporary()});
                if (!self) {
                    return;
                }
                if (error.temporary()) {
                    m_refreshTimer.retry();
                } else {
                    stop(error.code(), message);
                }
                return;
            }
            // Success clears the retry back-off. The next refresh is scheduled only if the server
            // says that the new token expires as well.
            m_refreshTimer.resetFailures();
            if (reply.refresh().expires()) {
                m_refreshTimer.startAfterTtl(reply.refresh().ttl());
            }
        },
        [this]() {
            emit errorOccurred({QStringLiteral("refresh"), RealtimeCodes::kTimeout,
                                QStringLiteral("timeout"), true});
            m_refreshTimer.retry();
        });
}

} // namespace lirva::app::services::network::realtime
