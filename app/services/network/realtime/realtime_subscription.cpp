/*
 * Keeps one channel subscribed over the client's shared connection, moving between Unsubscribed,
 * Subscribing and Subscribed. A subscribe request goes out once the client is connected, after
 * fetching a token if one is needed; its reply leads to Subscribed, to a retry after a backoff, or
 * to Unsubscribed. Entering Subscribing or Unsubscribed, or losing the connection, raises
 * m_generation, and replies, timeouts and tokens that belong to an older generation are dropped.
 * Slots may delete the subscription or change its state while a signal is emitted, so QPointers
 * and the generation guard what follows an emit.
 */
#include "app/services/network/realtime/realtime_subscription.h"

#include "app/services/network/realtime/realtime_client.h"
#include "app/services/network/realtime/realtime_frame_codec.h"
#include "app/services/network/realtime/realtime_random.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

#include <exception>

namespace lirva::app::services::network::realtime {

// m_token and m_refreshTimer are built from m_options and m_client, so the class has to declare
// those two first: members are initialised in declaration order, whatever the order here.
RealtimeSubscription::RealtimeSubscription(RealtimeClient &client, QString channel,
                                           RealtimeSubscriptionOptions options,
                                           utils::Scheduler &scheduler)
    : m_client(&client)
    , m_channel(std::move(channel))
    , m_options(std::move(options))
    , m_scheduler(&scheduler)
    , m_token(m_options.token)
    , m_resubscribeTimer(scheduler)
    , m_refreshTimer(scheduler, *m_client->m_random, m_options.minResubscribeDelayMs,
                     m_options.maxResubscribeDelayMs, this, [this]() { refreshToken(); })
    , m_tokenTimer(scheduler) {}

RealtimeSubscription::~RealtimeSubscription() = default;

// Empty until the server reports a positioned or recoverable subscription. A lost connection keeps
// the position for recovery; unsubscribing drops it.
std::optional<RealtimeStreamPosition> RealtimeSubscription::streamPosition() const {
    if (!m_hasPosition) {
        return std::nullopt;
    }
    return RealtimeStreamPosition{m_offset, m_epoch};
}

// Returns the last result at once when subscribed and throws at once when unsubscribed. In between
// it waits for onSubscribed() to complete m_ready or setUnsubscribed() to fail it; retries and
// lost connections meanwhile leave the wait running, up to the timeout.
QCoro::Task<RealtimeSubscribedEvent> RealtimeSubscription::subscribedAsync(qint64 timeoutMs) {
    if (m_state == RealtimeSubscriptionState::Subscribed) {
        // A copy: QCoro moves from a non-const lvalue handed to co_return.
        co_return RealtimeSubscribedEvent(m_lastSubscribed);
    }
    if (m_state == RealtimeSubscriptionState::Unsubscribed) {
        throw RealtimeUnsubscribedError(RealtimeCodes::kUnsubscribeCalled,
                                        QStringLiteral("not subscribing"));
    }
    // Copies: the wait must not touch the subscription once it resumes.
    const auto ready = m_ready;
    utils::Scheduler *const scheduler = m_scheduler;
    RealtimeSubscribedEvent event = co_await ready.waitAsync(scheduler, timeoutMs);
    co_return event;
}

void RealtimeSubscription::subscribe() {
    if (m_state != RealtimeSubscriptionState::Unsubscribed) {
        return;
    }
    m_resubscribeAttempts = 0;
    const QPointer<RealtimeSubscription> self(this);
    setSubscribing(RealtimeCodes::kSubscribeCalled, QStringLiteral("subscribe called"));
    // A slot of subscribing() may have unsubscribed, deleted this or sent the request already.
    // Without a connection nothing is sent here, and onClientConnected() does it later.
    if (self && m_state == RealtimeSubscriptionState::Subscribing &&
        m_client->state() == RealtimeClientState::Connected && !m_inFlight) {
        sendSubscribe();
    }
}

void RealtimeSubscription::unsubscribe() {
    if (m_state == RealtimeSubscriptionState::Unsubscribed) {
        return;
    }
    setUnsubscribed(RealtimeCodes::kUnsubscribeCalled, QStringLiteral("unsubscribe called"), true);
}

void RealtimeSubscription::setSubscribing(quint32 code, const QString &reason) {
    ++m_generation;
    m_inFlight = false;
    m_resubscribeTimer.stop();
    m_refreshTimer.stop();
    m_tokenTimer.stop();
    m_state = RealtimeSubscriptionState::Subscribing;
    // A completed m_ready belongs to the previous subscription and would release new waiters too
    // early. A pending one is kept, so those already waiting get the outcome of this attempt.
    if (m_ready.isCompleted()) {
        m_ready = {};
    }
    emit subscribing(code, reason);
}

void RealtimeSubscription::setUnsubscribed(quint32 code, const QString &reason,
                                           bool sendUnsubscribe) {
    // The server may have subscribed us already when a request is in flight.
    const bool serverMayHaveIt = m_state == RealtimeSubscriptionState::Subscribed || m_inFlight;
    // serverMayHaveIt has to be worked out before this point, because the lines below overwrite
    // the state and the flag it reads.
    ++m_generation;
    m_inFlight = false;
    m_resubscribeTimer.stop();
    m_refreshTimer.stop();
    m_tokenTimer.stop();
    m_state = RealtimeSubscriptionState::Unsubscribed;
    // A later subscribe starts a fresh stream rather than recovering this one.
    m_hasPosition = false;
    m_offset = 0;
    m_epoch.clear();
    // Callers pass false when the server itself refused or ended the subscription, as there is
    // nothing left to undo there.
    if (sendUnsubscribe && serverMayHaveIt && m_client->state() == RealtimeClientState::Connected) {
        wire::Command command;
        command.mutable_unsubscribe()->set_channel(m_channel.toStdString());
        // The client owns the reaction: a failed unsubscribe leaves the
        // server's state unknown, so the connection starts over.
        const QPointer<RealtimeClient> client(m_client);
        m_client->sendCommand(
            command,
            [client](const wire::Reply &reply) {
                if (client && reply.has_error()) {
                    client->reconnectAfterFailure(RealtimeCodes::kUnsubscribeError,
                                                  QStringLiteral("unsubscribe error"));
                }
            },
            [client]() {
                if (client) {
                    client->reconnectAfterFailure(RealtimeCodes::kUnsubscribeError,
                                                  QStringLiteral("unsubscribe error"));
                }
            });
    }
    // m_ready is replaced before the old one fails, so code that reacts to the failure by
    // subscribing again gets a wait of its own.
    auto ready = m_ready;
    m_ready = {};
    ready.fail(std::make_exception_ptr(RealtimeUnsubscribedError(code, reason)));
    emit unsubscribed(code, reason);
}

// A running backoff is left to finish, and a request in flight is not doubled. After a lost
// connection neither remains, so the request goes out at once.
void RealtimeSubscription::onClientConnected() {
    if (m_state == RealtimeSubscriptionState::Subscribing && !m_inFlight &&
        !m_resubscribeTimer.isActive()) {
        sendSubscribe();
    }
}

// A subscription that was Subscribed announces the change. One that was already Subscribing emits
// nothing and only forgets its pending work. Both keep the stream position, so the next request
// can recover from it.
void RealtimeSubscription::onTransportLost() {
    if (m_state == RealtimeSubscriptionState::Subscribed) {
        setSubscribing(RealtimeCodes::kTransportClosed, QStringLiteral("transport closed"));
    } else if (m_state == RealtimeSubscriptionState::Subscribing) {
        // The request went with the old connection; the next one asks again.
        ++m_generation;
        m_inFlight = false;
        m_resubscribeTimer.stop();
        m_tokenTimer.stop();
    }
}

// Closing the client does not unsubscribe: the subscription waits in Subscribing and asks again
// when the client next connects.
void RealtimeSubscription::onClientClosed() {
    onTransportLost();
}

void RealtimeSubscription::sendSubscribe() {
    if (m_client->state() != RealtimeClientState::Connected) {
        return;
    }
    // Set before the token is fetched, so the fetch counts as part of the request and neither a
    // reconnect nor the resubscribe timer starts a second one.
    m_inFlight = true;
    // Without getToken the configured token is sent as it is, and an empty one is left out of the
    // request.
    if ((m_token.isEmpty() || m_refreshRequired) && m_options.getToken) {
        requestToken(false);
        return;
    }
    sendSubscribeWithToken(m_token);
}

void RealtimeSubscription::sendSubscribeWithToken(const QString &token) {
    wire::Command command;
    auto *request = command.mutable_subscribe();
    request->set_channel(m_channel.toStdString());
    if (!token.isEmpty()) {
        request->set_token(token.toStdString());
    }
    request->set_positioned(m_options.positioned);
    request->set_recoverable(m_options.recoverable);
    request->set_join_leave(m_options.joinLeave);
    // Recovery needs a position from an earlier result, so the first subscribe after subscribe()
    // on an unsubscribed channel asks for none.
    if (m_options.recoverable && m_hasPosition) {
        request->set_recover(true);
        request->set_offset(m_offset);
        request->set_epoch(m_epoch.toStdString());
    }
    const quint64 generation = m_generation;
    const QPointer<RealtimeSubscription> self(this);
    m_client->sendCommand(
        command,
        [self, generation](const wire::Reply &reply) {
            if (self && generation == self->m_generation) {
                self->onSubscribeReply(reply);
            }
        },
        [self, generation]() {
            if (!self || generation != self->m_generation) {
                return;
            }
            self->m_inFlight = false;
            // Taken before the emit, since a slot may delete the subscription and m_client with
            // it. The connection must start over even then: after a timeout it is unknown whether
            // the server subscribed us.
            const QPointer<RealtimeClient> client(self->m_client);
            emit self->errorOccurred({QStringLiteral("subscribe"), RealtimeCodes::kTimeout,
                                      QStringLiteral("timeout"), true});
            if (client) {
                client->reconnectAfterFailure(RealtimeCodes::kSubscribeTimeout,
                                              QStringLiteral("subscribe timeout"));
            }
        });
}

void RealtimeSubscription::onSubscribeReply(const wire::Reply &reply) {
    m_inFlight = false;
    if (!reply.has_error()) {
        onSubscribed(reply.subscribe());
        return;
    }
    const auto &error = reply.error();
    const QString message = QString::fromStdString(error.message());
    const QPointer<RealtimeSubscription> self(this);
    const quint64 generation = m_generation;
    emit errorOccurred({QStringLiteral("subscribe"), error.code(), message, error.temporary()});
    if (!self || generation != m_generation) {
        return;
    }
    // The stored token is not used again: m_refreshRequired makes the next attempt, after its
    // backoff, fetch a new one if getToken is set.
    if (error.code() == RealtimeCodes::kTokenExpired) {
        m_refreshRequired = true;
        scheduleResubscribe();
    } else if (error.temporary() || error.code() < 100) {
        scheduleResubscribe();
    } else {
        setUnsubscribed(error.code(), message, false);
    }
}

void RealtimeSubscription::onSubscribed(const wire::SubscribeResult &result) {
    m_state = RealtimeSubscriptionState::Subscribed;
    m_resubscribeAttempts = 0;
    m_refreshTimer.resetFailures();
    if (result.positioned() || result.recoverable()) {
        m_hasPosition = true;
        m_epoch = QString::fromStdString(result.epoch());
        m_offset = result.offset();
    }
    // When the time to live ends, the timer calls refreshToken(), which renews the token without
    // leaving Subscribed.
    if (result.expires()) {
        m_refreshTimer.startAfterTtl(result.ttl());
    }
    RealtimeSubscribedEvent event;
    event.channel = m_channel;
    event.recovered = result.recovered();
    event.wasRecovering = result.was_recovering();
    event.positioned = result.positioned();
    event.recoverable = result.recoverable();
    event.data = QByteArray::fromStdString(result.data());
    if (m_hasPosition) {
        event.streamPosition = RealtimeStreamPosition{m_offset, m_epoch};
    }
    // The position before the replayed publications: each moves it on.
    if (!result.publications().empty() && result.publications(0).offset() > 0) {
        // If the result's offset is 12 and it replays 10, 11 and 12, m_offset goes back to 9 and
        // then follows each publication. Should the connection drop after 10, the next recovery
        // starts from 10 and not from 12. The event keeps the result's own offset, 12, because it
        // was filled in before.
        m_offset = result.publications(0).offset() - 1;
    }
    m_lastSubscribed = event;
    const QPointer<RealtimeSubscription> self(this);
    const quint64 generation = m_generation;
    // A copy, because what completing it sets off may replace m_ready or delete the subscription.
    auto ready = m_ready;
    ready.complete(event);
    if (!self || generation != m_generation) {
        return;
    }
    emit subscribed(event);
    // What was missed comes first and in order; live publications are read
    // only after this frame's reply is handled.
    for (const auto &missed : result.publications()) {
        if (!self || generation != m_generation) {
            return;
        }
        onPublication(missed);
    }
    // The replay may end below the offset the server reported, for example at 12 when the result
    // says 14; the position is then raised to 14. It is not lowered here.
    if (self && generation == m_generation && m_hasPosition && result.offset() > m_offset) {
        m_offset = result.offset();
    }
}

// Serves both live pushes and the replay in onSubscribed(). A push that arrives after the
// subscription was left is dropped.
void RealtimeSubscription::onPublication(const wire::Publication &received) {
    if (m_state != RealtimeSubscriptionState::Subscribed) {
        return;
    }
    // An offset of 0 means the publication has no place in the stream, so the known position
    // stays.
    if (received.offset() > 0) {
        m_offset = received.offset();
    }
    RealtimePublicationEvent event;
    event.channel = m_channel;
    event.data = QByteArray::fromStdString(received.data());
    event.offset = received.offset();
    if (m_hasPosition) {
        event.epoch = m_epoch;
    }
    for (const auto &[key, value] : received.tags()) {
        event.tags.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    if (received.has_info()) {
        event.user = QString::fromStdString(received.info().user());
        event.client = QString::fromStdString(received.info().client());
    }
    emit publication(event);
}

void RealtimeSubscription::onUnsubscribePush(quint32 code, const QString &reason) {
    if (m_state == RealtimeSubscriptionState::Unsubscribed) {
        return;
    }
    // Below 2500 the server ended the subscription for good; from 2500 it
    // asks for a new one.
    if (code < 2500) {
        setUnsubscribed(code, reason, false);
        return;
    }
    const QPointer<RealtimeSubscription> self(this);
    // Unlike the branch above, this keeps the stream position, so the new request can recover. It
    // is sent without a backoff.
    setSubscribing(code, reason);
    if (self && m_state == RealtimeSubscriptionState::Subscribing) {
        sendSubscribe();
    }
}

void RealtimeSubscription::scheduleResubscribe() {
    // With a minimum of 500 ms and a large maximum, the first wait is 500 to 1000 ms, the second
    // 500 to 1500 and the third 500 to 2500. subscribe() and a successful result set the count
    // back to 0.
    const qint64 delay =
        realtimeBackoffMs(m_resubscribeAttempts++, m_options.minResubscribeDelayMs,
                          m_options.maxResubscribeDelayMs, m_client->m_random->nextUnit());
    // If the client is not connected when this fires, sendSubscribe() returns without marking a
    // request, and onClientConnected() takes over.
    m_resubscribeTimer.startSingleShot(delay, this, [this]() {
        if (m_state == RealtimeSubscriptionState::Subscribing && !m_inFlight) {
            sendSubscribe();
        }
    });
}

void RealtimeSubscription::refreshToken() {
    if (m_state != RealtimeSubscriptionState::Subscribed || !m_options.getToken) {
        return;
    }
    requestToken(true);
}

void RealtimeSubscription::requestToken(bool forRefresh) {
    const quint64 generation = m_generation;
    // The timeout and the fetch race, and the first to finish raises m_tokenRequest again so that
    // the other is ignored. If request 5 times out, the number becomes 6, and a token arriving
    // later for 5 is dropped. The generation alone would not do, as a timeout leaves it unchanged.
    const quint64 request = ++m_tokenRequest;
    m_tokenTimer.startSingleShot(
        m_client->m_options.timeoutMs, this, [this, generation, request, forRefresh]() {
            if (generation != m_generation || request != m_tokenRequest) {
                return;
            }
            ++m_tokenRequest;
            onToken(true, QString(), QStringLiteral("token request timed out"), forRefresh);
        });
    utils::spawn(fetchTokenAsync(generation, request, forRefresh));
}

QCoro::Task<void> RealtimeSubscription::fetchTokenAsync(quint64 generation, quint64 request,
                                                        bool forRefresh) {
    // Locals, because the subscription may be gone when the coroutine resumes. The copied getToken
    // also keeps the callable alive while its task runs.
    const QPointer<RealtimeSubscription> self(this);
    const auto getToken = m_options.getToken;
    bool failed = false;
    QString token;
    QString message;
    try {
        token = co_await getToken();
    } catch (const std::exception &error) {
        failed = true;
        message = QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
        message = QStringLiteral("token request failed");
    }
    // self is tested first: the members after it may be read only while the object exists.
    if (!self || generation != m_generation || request != m_tokenRequest) {
        co_return;
    }
    ++m_tokenRequest;
    m_tokenTimer.stop();
    onToken(failed, token, message, forRefresh);
}

void RealtimeSubscription::onToken(bool failed, const QString &token, const QString &message,
                                   bool forRefresh) {
    const QPointer<RealtimeSubscription> self(this);
    if (failed) {
        const quint64 generation = m_generation;
        // The code is 0 because this failure comes from the token source, not from a server reply.
        emit errorOccurred(
            {forRefresh ? QStringLiteral("subRefresh") : QStringLiteral("subscribeToken"), 0,
             message, true});
        if (!self || generation != m_generation) {
            return;
        }
        // A failed refresh leaves the subscription up and retries on the refresh timer's own
        // failure count. A failed first token goes through the resubscribe backoff, and m_inFlight
        // has to be cleared for that timer to send anything.
        if (forRefresh) {
            m_refreshTimer.retry();
        } else {
            m_inFlight = false;
            scheduleResubscribe();
        }
        return;
    }
    // An empty token that came without an exception counts as a refusal: the subscription ends and
    // is not retried.
    if (token.isEmpty()) {
        setUnsubscribed(RealtimeCodes::kUnauthorized, QStringLiteral("unauthorized"), true);
        return;
    }
    m_token = token;
    m_refreshRequired = false;
    if (forRefresh) {
        sendRefresh();
    } else if (m_client->state() == RealtimeClientState::Connected) {
        sendSubscribeWithToken(token);
    } else {
        // The new token stays in m_token, and with the flag cleared onClientConnected() can send
        // it.
        m_inFlight = false;
    }
}

void RealtimeSubscription::sendRefresh() {
    wire::Command command;
    auto *request = command.mutable_sub_refresh();
    request->set_channel(m_channel.toStdString());
    request->set_token(m_token.toStdString());
    const quint64 generation = m_generation;
    const QPointer<RealtimeSubscription> self(this);
    m_client->sendCommand(
        command,
        [self, generation](const wire::Reply &reply) {
            if (!self || generation != self->m_generation) {
                return;
            }
            if (reply.has_error()) {
                const auto &error = reply.error();
                const QString message = QString::fromStdString(error.message());
                emit self->errorOccurred(
                    {QStringLiteral("subRefresh"), error.code(), message, error.temporary()});
                if (!self || generation != self->m_generation) {
                    return;
                }
                // A temporary error waits for the backoff and then fetches another token. A
                // permanent one unsubscribes and tells the server, which still holds the
                // subscription.
                if (error.temporary()) {
                    self->m_refreshTimer.retry();
                } else {
                    self->setUnsubscribed(error.code(), message, true);
                }
                return;
            }
            self->m_refreshTimer.resetFailures();
            // If the new token does not expire, no further refresh is scheduled.
            if (reply.sub_refresh().expires()) {
                self->m_refreshTimer.startAfterTtl(reply.sub_refresh().ttl());
            }
        },
        [self, generation]() {
            // A refresh that times out is only retried; the connection is kept, unlike after a
            // subscribe timeout.
            if (self && generation == self->m_generation) {
                emit self->errorOccurred({QStringLiteral("subRefresh"), RealtimeCodes::kTimeout,
                                          QStringLiteral("timeout"), true});
                if (self && generation == self->m_generation) {
                    self->m_refreshTimer.retry();
                }
            }
        });
}

} // namespace lirva::app::services::network::realtime
