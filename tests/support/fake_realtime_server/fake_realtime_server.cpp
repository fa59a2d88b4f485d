/*
 * Accepts TCP connections on the loopback address, upgrades them to WebSockets and answers the
 * commands decoded from each binary frame. onNewConnection keeps one client entry per socket until
 * it disconnects; onFrame counts and records the commands, then picks replies by the scripted
 * failures, tokens and hold switch. Publications go the other way: appendPublication adds them to
 * the channel's stream, and the push methods send them to connected subscribers. Both directions
 * share the streams, so a client that subscribes with a known offset and epoch can be given what
 * it missed.
 */
#include "tests/support/fake_realtime_server/fake_realtime_server.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>

#include <stdexcept>

namespace lirva::test {

namespace rt = ::lirva::app::services::network::realtime;
namespace wire = rt::wire;

FakeRealtimeServer::FakeRealtimeServer(quint16 port, QObject *parent)
    : QObject(parent)
    , m_server(QStringLiteral("lirva-fake-realtime"), QWebSocketServer::NonSecureMode) {
    m_server.setSupportedSubprotocols({QStringLiteral("centrifuge-protobuf")});
    // The WebSocket server itself never listens: m_listener takes the connections, so the port
    // comes from there. A port already in use ends in the exception below.
    if (!m_listener.listen(QHostAddress::LocalHost, port)) {
        throw std::runtime_error("fake realtime server could not listen");
    }
    connect(&m_listener, &QTcpServer::newConnection, this, &FakeRealtimeServer::onNewTcpConnection);
    connect(&m_server, &QWebSocketServer::newConnection, this,
            &FakeRealtimeServer::onNewConnection);
}

FakeRealtimeServer::~FakeRealtimeServer() {
    // Signals to this object are cut before the abort, since the disconnected handler would
    // otherwise remove entries from m_clients while this loop walks it.
    for (auto &client : m_clients) {
        client.socket->disconnect(this);
        client.socket->abort();
    }
    m_listener.close();
    m_server.close();
}

QUrl FakeRealtimeServer::url() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/connection/websocket").arg(port()));
}

// Replaces the earlier script, so counts do not add up: a call with 3 and then one with 1 leaves
// one failure. A count of 0 cancels it.
void FakeRealtimeServer::failNextConnects(int count, quint32 code, const QString &message,
                                          bool temporary) {
    m_connectFailure = Failure{count, code, message, temporary};
}

void FakeRealtimeServer::failNextSubscribes(int count, quint32 code, const QString &message,
                                            bool temporary) {
    m_subscribeFailure = Failure{count, code, message, temporary};
}

void FakeRealtimeServer::setChannelToken(const QString &channel, const QString &token) {
    m_channelTokens.insert(channel, token);
}

// Subscribers stay subscribed, and the next publication gets offset 1 again. Given a new epoch, a
// client that tries to recover with the old one no longer matches the stream and is not recovered.
void FakeRealtimeServer::resetStream(const QString &channel, const QString &epoch) {
    Stream fresh;
    fresh.epoch = epoch;
    m_streams.insert(channel, fresh);
}

QString FakeRealtimeServer::epoch(const QString &channel) {
    return stream(channel).epoch;
}

// Streams come into being on first use, with epochs "epoch-1", "epoch-2" and so on across
// channels. The reference points into the hash, so it must not be kept across the insertion of
// another channel.
FakeRealtimeServer::Stream &FakeRealtimeServer::stream(const QString &channel) {
    auto found = m_streams.find(channel);
    if (found == m_streams.end()) {
        Stream fresh;
        fresh.epoch = QStringLiteral("epoch-%1").arg(m_nextEpoch++);
        found = m_streams.insert(channel, fresh);
    }
    return found.value();
}

wire::Publication FakeRealtimeServer::appendPublication(const QString &channel,
                                                        const QByteArray &data) {
    Stream &target = stream(channel);
    wire::Publication publication;
    publication.set_data(data.toStdString());
    // Incremented before use, so the first publication of a stream has offset 1 and the stream's
    // offset is that of its newest entry; 0 means nothing was published yet.
    publication.set_offset(++target.offset);
    target.history.push_back(publication);
    emit published(channel, data, publication.offset());
    return publication;
}

quint64 FakeRealtimeServer::publish(const QString &channel, const QByteArray &data) {
    sendPushes(channel, {data});
    return stream(channel).offset;
}

void FakeRealtimeServer::publishBatch(const QString &channel, const QList<QByteArray> &data) {
    QByteArray frame;
    for (const auto &item : data) {
        wire::Reply reply;
        reply.mutable_push()->set_channel(channel.toStdString());
        *reply.mutable_push()->mutable_pub() = appendPublication(channel, item);
        rt::RealtimeFrameCodec::append(frame, reply);
    }
    for (auto &client : m_clients) {
        if (client.connected && client.channels.contains(channel)) {
            client.socket->sendBinaryMessage(frame);
        }
    }
}

void FakeRealtimeServer::sendPushes(const QString &channel, const QList<QByteArray> &data) {
    for (const auto &item : data) {
        wire::Reply reply;
        reply.mutable_push()->set_channel(channel.toStdString());
        *reply.mutable_push()->mutable_pub() = appendPublication(channel, item);
        QByteArray frame;
        rt::RealtimeFrameCodec::append(frame, reply);
        for (auto &client : m_clients) {
            if (client.connected && client.channels.contains(channel)) {
                client.socket->sendBinaryMessage(frame);
            }
        }
    }
}

// An empty reply, with no id and no push, is the protocol's ping. The client's answer, a command
// with id 0, is counted in onFrame.
void FakeRealtimeServer::sendPing() {
    QByteArray frame;
    rt::RealtimeFrameCodec::append(frame, wire::Reply());
    sendRawToAll(frame);
}

void FakeRealtimeServer::pushUnsubscribe(const QString &channel, quint32 code,
                                         const QString &reason) {
    wire::Reply reply;
    reply.mutable_push()->set_channel(channel.toStdString());
    reply.mutable_push()->mutable_unsubscribe()->set_code(code);
    reply.mutable_push()->mutable_unsubscribe()->set_reason(reason.toStdString());
    QByteArray frame;
    rt::RealtimeFrameCodec::append(frame, reply);
    for (auto &client : m_clients) {
        // remove() is true only for a channel the client had, so just the subscribers get the
        // push, and later publications skip them.
        if (client.channels.remove(channel)) {
            client.socket->sendBinaryMessage(frame);
        }
    }
}

void FakeRealtimeServer::disconnectAll(quint32 code, const QString &reason) {
    wire::Reply reply;
    reply.mutable_push()->mutable_disconnect()->set_code(code);
    reply.mutable_push()->mutable_disconnect()->set_reason(reason.toStdString());
    QByteArray frame;
    rt::RealtimeFrameCodec::append(frame, reply);
    sendRawToAll(frame);
    // The push is queued before the close starts, so the client can read the reason from either.
    // The code is narrowed to 16 bits, so it has to fit a close code, such as 3501.
    closeAll(static_cast<quint16>(code), reason);
}

void FakeRealtimeServer::closeAll(quint16 code, const QString &reason) {
    // The loop walks a copy because the disconnected handler removes entries from m_clients, which
    // can happen while a socket is being closed.
    const auto clients = m_clients;
    for (const auto &client : clients) {
        client.socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
    }
}

void FakeRealtimeServer::dropAll() {
    const auto clients = m_clients;
    for (const auto &client : clients) {
        client.socket->abort();
    }
}

void FakeRealtimeServer::sendRawToAll(const QByteArray &frame) {
    for (auto &client : m_clients) {
        client.socket->sendBinaryMessage(frame);
    }
}

// The pointer is into m_clients, so it is good only until a client is added or removed; null means
// the socket has already gone from the list.
FakeRealtimeServer::Client *FakeRealtimeServer::clientOf(QWebSocket *socket) {
    for (auto &client : m_clients) {
        if (client.socket == socket) {
            return &client;
        }
    }
    return nullptr;
}

void FakeRealtimeServer::onNewTcpConnection() {
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The WebSocket server reads the handshake and owns the socket.
        m_server.handleConnection(socket);
    }
}

void FakeRealtimeServer::onNewConnection() {
    while (QWebSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        Client client;
        client.socket = socket;
        m_clients.append(client);
        ++m_received.connections;
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket](const QByteArray &frame) { onFrame(socket, frame); });
        // The handlers capture the socket, not the list entry, since entries can move when others
        // are added or removed. Deletion is deferred because this runs inside the socket's own
        // signal.
        connect(socket, &QWebSocket::disconnected, this, [this, socket]() {
            m_clients.removeIf([socket](const Client &client) { return client.socket == socket; });
            socket->deleteLater();
            emit clientClosed();
        });
    }
}

void FakeRealtimeServer::setError(wire::Reply &reply, quint32 code, const QString &message,
                                  bool temporary) {
    auto *error = reply.mutable_error();
    error->set_code(code);
    error->set_message(message.toStdString());
    error->set_temporary(temporary);
}

// Handles the commands in order and gathers their replies in one buffer. A frame that cannot be
// decoded closes the connection and, like a rejected token, returns early without emitting
// commandReceived.
void FakeRealtimeServer::onFrame(QWebSocket *socket, const QByteArray &frame) {
    std::vector<wire::Command> commands;
    try {
        commands = rt::RealtimeFrameCodec::decodeCommands(frame);
    } catch (const rt::RealtimeProtocolError &) {
        socket->close(static_cast<QWebSocketProtocol::CloseCode>(3501),
                      QStringLiteral("bad request"));
        return;
    }
    // Replies to one frame's commands go back together in one frame.
    QByteArray out;
    for (const auto &command : commands) {
        Client *client = clientOf(socket);
        if (client == nullptr) {
            return;
        }
        ++m_received.commands;
        // Id 0 marks a command that wants no reply, which is how a pong arrives; it is counted
        // both as a command and as a pong.
        if (command.id() == 0) {
            ++m_received.pongs;
            continue;
        }
        wire::Reply reply;
        reply.set_id(command.id());
        if (command.has_connect()) {
            m_received.connects.append(command.connect());
            const QString token = QString::fromStdString(command.connect().token());
            // Checked before the failure count, so a held connect uses up no scripted failure and
            // leaves the client unconnected.
            if (m_holdReplies) {
                continue;
            }
            if (m_connectFailure.count > 0) {
                --m_connectFailure.count;
                setError(reply, m_connectFailure.code, m_connectFailure.message,
                         m_connectFailure.temporary);
            } else if (m_expiredTokens.contains(token)) {
                setError(reply, 109, QStringLiteral("token expired"), false);
            } else if (token.isEmpty() ||
                       (!m_acceptedToken.isEmpty() && token != m_acceptedToken)) {
                // Replies to earlier commands of this frame are sent first, since the return below
                // skips the send at the end.
                if (!out.isEmpty()) {
                    socket->sendBinaryMessage(out);
                }
                socket->close(static_cast<QWebSocketProtocol::CloseCode>(3500),
                              QStringLiteral("invalid token"));
                return;
            } else {
                client->connected = true;
                auto *result = reply.mutable_connect();
                result->set_client(QStringLiteral("client-%1").arg(m_nextClient++).toStdString());
                result->set_version(std::string("fake"));
                result->set_ping(m_pingSeconds);
                result->set_pong(m_pingSeconds > 0);
                if (m_connectionTtl > 0) {
                    result->set_expires(true);
                    result->set_ttl(m_connectionTtl);
                }
            }
        } else if (command.has_subscribe()) {
            const auto &request = command.subscribe();
            m_received.subscribes.append(request);
            const QString channel = QString::fromStdString(request.channel());
            const QString token = QString::fromStdString(request.token());
            if (m_holdReplies) {
                continue;
            }
            // The first matching case decides. An unconnected client gets 101 even with an expired
            // token, and a channel without a set token accepts any that is not marked expired.
            if (m_subscribeFailure.count > 0) {
                --m_subscribeFailure.count;
                setError(reply, m_subscribeFailure.code, m_subscribeFailure.message,
                         m_subscribeFailure.temporary);
            } else if (!client->connected) {
                setError(reply, 101, QStringLiteral("unauthorized"), false);
            } else if (m_expiredSubTokens.contains(token)) {
                setError(reply, 109, QStringLiteral("token expired"), false);
            } else if (m_channelTokens.contains(channel) &&
                       m_channelTokens.value(channel) != token) {
                setError(reply, 103, QStringLiteral("permission denied"), false);
            } else if (client->channels.contains(channel)) {
                setError(reply, 105, QStringLiteral("already subscribed"), false);
            } else {
                client->channels.insert(channel);
                Stream &target = stream(channel);
                auto *result = reply.mutable_subscribe();
                result->set_positioned(request.positioned() || request.recoverable());
                result->set_recoverable(request.recoverable());
                result->set_epoch(target.epoch.toStdString());
                result->set_offset(target.offset);
                if (m_subscriptionTtl > 0) {
                    result->set_expires(true);
                    result->set_ttl(m_subscriptionTtl);
                }
                if (request.recover()) {
                    // Set whether or not recovery succeeds, so the client can tell a failed
                    // recovery from a plain subscription.
                    result->set_was_recovering(true);
                    const quint64 since = request.offset();
                    // With an empty history the oldest recoverable offset is the one still to
                    // come, so a client already at the top is recovered with no publications.
                    const quint64 oldest = target.history.empty() ? target.offset + 1
                                                                  : target.history.front().offset();
                    // The client gives the last offset it saw. With history 1 to 5, since 2 passes
                    // as 3 >= 1 and 2 <= 5, so 3, 4 and 5 are sent; since 7 lies beyond the stream
                    // and is refused. Another epoch is refused at any offset, as its numbers count
                    // a different stream.
                    const bool recoverable =
                        m_recoveryAllowed &&
                        QString::fromStdString(request.epoch()) == target.epoch &&
                        since + 1 >= oldest && since <= target.offset;
                    if (recoverable) {
                        result->set_recovered(true);
                        for (const auto &missed : target.history) {
                            if (missed.offset() > since) {
                                *result->add_publications() = missed;
                            }
                        }
                    }
                }
            }
        } else if (command.has_unsubscribe()) {
            const QString channel = QString::fromStdString(command.unsubscribe().channel());
            m_received.unsubscribes.append(channel);
            // Done before the hold check, so pushes to the channel stop even when the reply is
            // held back.
            client->channels.remove(channel);
            if (m_holdReplies) {
                continue;
            }
            reply.mutable_unsubscribe();
        } else if (command.has_refresh()) {
            const QString token = QString::fromStdString(command.refresh().token());
            m_received.refreshTokens.append(token);
            if (m_holdReplies) {
                continue;
            }
            if (m_expiredTokens.contains(token)) {
                setError(reply, 109, QStringLiteral("token expired"), false);
            } else {
                auto *result = reply.mutable_refresh();
                result->set_client(std::string("fake"));
                if (m_connectionTtl > 0) {
                    result->set_expires(true);
                    result->set_ttl(m_connectionTtl);
                }
            }
        } else if (command.has_sub_refresh()) {
            m_received.subRefreshes.append(command.sub_refresh());
            if (m_holdReplies) {
                continue;
            }
            auto *result = reply.mutable_sub_refresh();
            if (m_subscriptionTtl > 0) {
                result->set_expires(true);
                result->set_ttl(m_subscriptionTtl);
            }
        } else {
            setError(reply, 104, QStringLiteral("method not found"), false);
        }
        rt::RealtimeFrameCodec::append(out, reply);
    }
    // Nothing is sent when the commands were all pongs or held; the signal still fires, so a test
    // can wait for their arrival.
    if (!out.isEmpty()) {
        socket->sendBinaryMessage(out);
    }
    emit commandReceived();
}

} // namespace lirva::test
