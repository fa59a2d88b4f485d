#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace lirva::test {

// One request to a fake host. Header names are lower case.
struct FakeHttpRequest {
    QByteArray method;
    QString path;
    // As sent: an encoded "/" inside a segment stays "%2F".
    QString encodedPath;
    QUrlQuery query;
    std::map<QByteArray, QByteArray> headers;
    QByteArray body;
};

struct FakeHttpReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    // Sent as the Location header when set (redirects).
    QByteArray location{};
    // No answer ever comes (the client gives up).
    bool hold = false;
    // Further header lines, as sent.
    std::vector<std::pair<QByteArray, QByteArray>> headers{};

    [[nodiscard]] static FakeHttpReply json(QByteArray body, int status = 200) {
        return FakeHttpReply{status, "application/json", std::move(body)};
    }
    [[nodiscard]] static FakeHttpReply text(QByteArray body, int status = 200) {
        return FakeHttpReply{status, "text/plain", std::move(body)};
    }
    [[nodiscard]] static FakeHttpReply notFound() {
        return json(R"({"errors": [{"status": "404", "title": "Not Found"}]})", 404);
    }
};

// A plain HTTP/1.1 server on 127.0.0.1 (keep-alive, bodies by
// Content-Length) that answers every request through one handler. Only for
// the local fake services: it trusts its peer.
class FakeHttpHost : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeHttpReply(const FakeHttpRequest &)>;

    FakeHttpHost(QString name, Handler handler, QObject *parent = nullptr);

    // Port 0 picks a free one. False (with errorString()) when it is taken.
    bool listen(quint16 port);
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString authority() const;
    [[nodiscard]] QString errorString() const { return m_server.errorString(); }
    [[nodiscard]] const QString &name() const { return m_name; }

signals:
    // One line per answered request: the host's name, method, path, status.
    void requestLogged(const QString &line);

private:
    void accept();
    void read(QTcpSocket *socket);

    QString m_name;
    Handler m_handler;
    QTcpServer m_server;
    std::map<QTcpSocket *, QByteArray> m_buffers;
};

// What POST /__faults does: every request of any host whose path contains
// `match` (ends with it, when `match` ends in "$") is answered with `status`
// (400 to 599) until the faults are cleared, which also drops the hung
// requests.
void fakeAddFault(const QString &match, int status);
// The same with no answer at all ("hang"): the request is held until the
// faults are cleared or the hung requests dropped.
void fakeAddHang(const QString &match);
void fakeClearFaults();

// Drops every connection left unanswered (a held reply or a "hang" fault), as
// a server that finally gives up would: a test ends its clients' waits with it.
void fakeDropHungRequests();

} // namespace lirva::test
