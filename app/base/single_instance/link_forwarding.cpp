/*
 * Passes links from a later launch to the running instance over a local socket. The sender encodes
 * its links one per line, writes them and closes; that close marks the end of the message, as
 * there is no length field. On the receiving side accept() registers a connection, read() gathers
 * its bytes, and finish() or drop() ends it, whichever comes first. An entry in m_connections
 * means the connection is still open for handling: both endings erase it, and a late call that
 * finds none returns at once.
 */
#include "app/base/single_instance/link_forwarding.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace lirva::app::base::single_instance {

struct LinkForwardServer::Connection {
    QByteArray buffer;
    utils::Scheduler::TimerId timeout = 0;
};

LinkForwardServer::LinkForwardServer(utils::Scheduler &scheduler, LinkPolicy policy,
                                     QObject *parent)
    : QObject(parent)
    , m_scheduler(&scheduler)
    , m_policy(std::move(policy))
    , m_server(new QLocalServer(this)) {
    // Access options take effect when the server starts listening, so they have to be set before
    // listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    connect(m_server, &QLocalServer::newConnection, this, &LinkForwardServer::accept);
}

// The pending timeouts capture `this`, so they must not outlive the server. The scheduler is held
// by plain pointer and has to be alive still at this point.
LinkForwardServer::~LinkForwardServer() {
    for (const auto &[socket, connection] : m_connections) {
        m_scheduler->cancel(connection->timeout);
    }
}

QString LinkForwardServer::defaultServerName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        return QDir(runtime).filePath(QStringLiteral("lirva-links"));
    }
    // Without a runtime folder the name carries the user's name, or ends in "user" when USER is
    // unset. Both launches must arrive at the same name to find each other.
    return QStringLiteral("lirva-links-") + qEnvironmentVariable("USER", QStringLiteral("user"));
}

LinkForwardServer::ListenResult LinkForwardServer::listen(const QString &serverName) {
    // Ask first: listening with access options replaces an existing socket
    // file, which would silently take the name from a running instance.
    QLocalSocket probe;
    // Connecting and leaving without a byte is an empty message to the other end, so a live
    // LinkForwardServer also emits activationRequested() for this probe.
    probe.connectToServer(serverName);
    if (probe.waitForConnected(500)) {
        probe.disconnectFromServer();
        return ListenResult::otherInstanceRunning;
    }
    // Nobody answers: at most the socket file of an instance that did not
    // end cleanly.
    QLocalServer::removeServer(serverName);
    return m_server->listen(serverName) ? ListenResult::listening : ListenResult::failed;
}

bool LinkForwardServer::isListening() const {
    return m_server->isListening();
}

QString LinkForwardServer::fullServerName() const {
    return m_server->fullServerName();
}

void LinkForwardServer::accept() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        QPointer<QLocalSocket> guard(socket);
        // The limit runs from acceptance and is not extended by arriving bytes. A client that
        // sends its links but keeps the connection open is dropped too, since its message never
        // ends.
        connection->timeout = m_scheduler->schedule(kConnectionTimeoutMs, socket, [this, guard]() {
            if (guard) {
                drop(guard, QStringLiteral("timed out"));
            }
        });
        m_connections.emplace(socket, std::move(connection));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket]() { finish(socket); });
        // Bytes may have arrived, and the client may have left, before the signals were connected;
        // neither would be signalled again, so both are handled by hand. If read() drops the
        // connection, finish() finds no entry and does nothing.
        read(socket);
        if (socket->state() == QLocalSocket::UnconnectedState) {
            finish(socket);
        }
    }
}

void LinkForwardServer::read(QLocalSocket *socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end()) {
        return;
    }
    // Asks for one byte more than allowed, so that an oversized message shows: 32784 bytes (16 *
    // 2049) pass and the next one causes the drop. The buffer never stays above the bound, so the
    // requested size is at least 1.
    const QByteArray chunk =
        socket->read(LinkPolicy::kMaxMessageBytes + 1 - it->second->buffer.size());
    it->second->buffer += chunk;
    if (it->second->buffer.size() > LinkPolicy::kMaxMessageBytes || socket->bytesAvailable() > 0) {
        // drop() erases the entry, so `it` must not be used after this call.
        drop(socket, QStringLiteral("message too large"));
    }
}

void LinkForwardServer::finish(QLocalSocket *socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end()) {
        return;
    }
    // Collects what arrived together with the close. This can drop the connection for its size,
    // hence the second lookup.
    read(socket);
    const auto again = m_connections.find(socket);
    if (again == m_connections.end()) {
        return;
    }
    // The message is moved out and the entry erased before any signal goes out, so handlers run
    // with this connection already settled.
    const QByteArray message = std::move(again->second->buffer);
    m_scheduler->cancel(again->second->timeout);
    m_connections.erase(again);
    socket->deleteLater();

    const ForwardedMessage parsed = readForwardedMessage(message, m_policy);
    if (parsed.activation) {
        emit activationRequested();
    }
    for (const ForwardedLine &line : parsed.lines) {
        if (line.link) {
            emit linkReceived(*line.link);
        } else {
            emit linkRejected(line.refusal);
        }
    }
}

void LinkForwardServer::drop(QLocalSocket *socket, const QString &reason) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end()) {
        return;
    }
    m_scheduler->cancel(it->second->timeout);
    m_connections.erase(it);
    // Cut before abort(), which would otherwise signal the disconnection back into finish().
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit linkRejected(reason);
}

ForwardedMessage readForwardedMessage(const QByteArray &message, const LinkPolicy &policy) {
    ForwardedMessage parsed;
    const auto refuse = [&parsed](const QString &reason) {
        parsed.lines << ForwardedLine{std::nullopt, reason};
    };
    if (message.size() > LinkPolicy::kMaxMessageBytes) {
        refuse(QStringLiteral("message too large"));
        return parsed;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() does its work only on conversion to QString. With `auto` here, hasError() would be
    // asked before anything was decoded.
    const QString text = decoder.decode(message);
    if (decoder.hasError()) {
        refuse(QStringLiteral("not UTF-8"));
        return parsed;
    }
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Empty parts are skipped, so a message of newlines alone counts as an activation too. The
    // early refusals above leave the flag false.
    parsed.activation = lines.isEmpty();
    int accepted = 0;
    for (const QString &line : lines) {
        // Only accepted links count towards the limit. Twenty good lines give 16 links and a
        // single refusal, and the rest is not looked at.
        if (accepted >= LinkPolicy::kMaxLinksPerMessage) {
            refuse(QStringLiteral("too many links"));
            break;
        }
        QString reason;
        if (std::optional<QUrl> link = policy.accept(line, &reason)) {
            ++accepted;
            parsed.lines << ForwardedLine{std::move(link), QString()};
        } else {
            refuse(reason);
        }
    }
    return parsed;
}

std::optional<QByteArray> encodeForwardedLinks(const QList<QUrl> &links, ForwardResult *why) {
    const auto fail = [why](ForwardResult result) -> std::optional<QByteArray> {
        if (why != nullptr) {
            *why = result;
        }
        return std::nullopt;
    };
    if (links.size() > LinkPolicy::kMaxLinksPerMessage) {
        return fail(ForwardResult::tooManyLinks);
    }
    QByteArray message;
    for (const QUrl &link : links) {
        const QByteArray line = LinkPolicy::wireForm(link);
        // An empty wire form is refused as well: the reader skips empty lines, so the link would
        // vanish, or turn into an activation request if it were the only one.
        if (line.isEmpty() || line.size() > LinkPolicy::kMaxLinkBytes) {
            return fail(ForwardResult::linkTooLong);
        }
        message += line + '\n';
    }
    // An empty list gives an empty message, not nothing; that is how a launch without links asks
    // for the window.
    return message;
}

ForwardResult forwardToRunningInstance(const QList<QUrl> &links, const QString &serverName,
                                       int timeoutMs) {
    // All or nothing: a link the running instance would refuse for its size
    // fails the hand-over here, where the caller can still act on it.
    ForwardResult refused = ForwardResult::delivered;
    const std::optional<QByteArray> encoded = encodeForwardedLinks(links, &refused);
    if (!encoded) {
        return refused;
    }
    const QByteArray &message = *encoded;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // Each of the three waits gets the full `timeoutMs`, so the call can block for about three
    // times that long.
    if (!socket.waitForConnected(timeoutMs)) {
        return ForwardResult::noInstance;
    }
    if (!message.isEmpty()) {
        socket.write(message);
    }
    const bool written = message.isEmpty() || socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    // The socket may already be closed, and waiting for a disconnection is not valid in that
    // state.
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return written ? ForwardResult::delivered : ForwardResult::notWritten;
}

QString forwardResultText(ForwardResult result) {
    switch (result) {
    case ForwardResult::delivered:
        return QStringLiteral("delivered");
    case ForwardResult::noInstance:
        return QStringLiteral("no instance answered");
    case ForwardResult::notWritten:
        return QStringLiteral("the message could not be written");
    case ForwardResult::linkTooLong:
        return QStringLiteral("a link is too long");
    case ForwardResult::tooManyLinks:
        return QStringLiteral("too many links");
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new result has no text.
    return QString();
}

} // namespace lirva::app::base::single_instance
