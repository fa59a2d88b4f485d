#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSslServer;
class QSslSocket;

namespace lirva::test {

// A self-signed certificate for 127.0.0.1, 127.0.0.2 and localhost, made once
// per test process (nothing is kept on disk).
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    [[nodiscard]] static const TestCertificate &instance();
    // Client settings that trust this certificate and nothing else.
    [[nodiscard]] QSslConfiguration clientConfiguration() const;
};

// One request as the server read it. Header names are lower case.
struct ScriptedRequest {
    QByteArray method;
    // Path and query as sent ("/songs?ids=1").
    QByteArray target;
    QString path;
    std::map<QByteArray, QByteArray> headers;
    QByteArray body;

    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
};

// What the server does with a request: answer it, never answer (the
// connection stays open), or drop the connection without a word.
struct ScriptedReply {
    enum class Action {
        respond,
        hang,
        reset
    };

    Action action = Action::respond;
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    [[nodiscard]] static ScriptedReply json(int status, QByteArray body);
    [[nodiscard]] static ScriptedReply text(int status, QByteArray body,
                                            QByteArray contentType = "text/plain");
    [[nodiscard]] static ScriptedReply redirect(int status, const QUrl &location);
    [[nodiscard]] static ScriptedReply hang();
    [[nodiscard]] static ScriptedReply reset();
};

using ScriptedHandler = std::function<ScriptedReply(const ScriptedRequest &)>;

// A real HTTPS server (HTTP/1.1 with keep-alive) on a loopback address and an
// ephemeral port, answering each path by a script. Unknown paths get 404.
// Listen on 127.0.0.2 for a second host: its origin differs from 127.0.0.1's.
class LoopbackHttpsServer {
public:
    explicit LoopbackHttpsServer(const QHostAddress &address = QHostAddress::LocalHost);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer &) = delete;
    LoopbackHttpsServer &operator=(const LoopbackHttpsServer &) = delete;

    // `path` without the query.
    void route(const QString &path, ScriptedHandler handler);
    // Each request takes the next reply; the last one repeats.
    void routeSequence(const QString &path, std::vector<ScriptedReply> replies);

    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString host() const { return m_address.toString(); }
    [[nodiscard]] QUrl baseUrl() const;
    // `pathAndQuery` may carry a query ("/songs?ids=1").
    [[nodiscard]] QUrl url(const QString &pathAndQuery) const;

    // Every request read so far, in order.
    [[nodiscard]] const std::vector<ScriptedRequest> &requests() const { return m_requests; }
    [[nodiscard]] int requestCount(const QString &path) const;
    // Connections accepted so far.
    [[nodiscard]] int connectionCount() const { return m_connections; }

private:
    void accept();
    void read(QSslSocket *socket);
    void answer(QSslSocket *socket, const ScriptedRequest &request);

    QHostAddress m_address;
    std::unique_ptr<QSslServer> m_server;
    quint16 m_port = 0;
    std::map<QString, ScriptedHandler> m_routes;
    std::map<QSslSocket *, QByteArray> m_buffers;
    std::vector<ScriptedRequest> m_requests;
    int m_connections = 0;
};

} // namespace lirva::test
