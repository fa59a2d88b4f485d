/*
 * Runs small HTTP servers on the loopback address for the fake services. Each connection has its
 * own buffer, from which whole requests are taken one at a time; a request goes to the fault
 * control, then to a matching fault, and only then to the host's handler. The faults and the
 * connections held without an answer are process-wide lists, so a fault set through one host works
 * on all of them. Those lists have no lock, so the hosts and the fault functions belong on one
 * thread.
 */
#include "tests/support/fake_services/fake_http_host.h"

#include "tests/support/held_requests.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpSocket>

#include <vector>

namespace lirva::test {

namespace {

// Far above any request the app sends; a peer that sends more is dropped.
constexpr qsizetype kFakeHttpMaxHead = 64 * 1024;
// Compared with the declared Content-Length, so a larger body is refused before it has arrived.
// Exactly 4 MiB still passes.
constexpr qsizetype kFakeHttpMaxBody = 4 * 1024 * 1024;

// The phrase is only for people, as clients go by the number. A status not listed, such as the 302
// of a short link, goes out as "302 Status".
QByteArray fakeHttpReason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Faults that a journey test sets at run time, shared by every host of the
// process: requests whose path contains `match` get an error status (500
// unless told) or no answer at all.
struct FakeFault {
    // Kept as given, with a closing "$" included; fakeFaultMatches() interprets it.
    QString match;
    bool hang = false;
    int status = 500;
};

// Pointers into this list, as fakeFaultFor() returns them, hold only until a fault is added or the
// list is cleared.
std::vector<FakeFault> &fakeFaults() {
    static std::vector<FakeFault> faults;
    return faults;
}

// Connections left unanswered by a "hang" fault; clearing the faults drops
// them, as a server that finally gives up would.
std::vector<QPointer<QTcpSocket>> &fakeHungSockets() {
    static std::vector<QPointer<QTcpSocket>> sockets;
    return sockets;
}

// POST /__faults?match=<path part>&answer=<400..599>|hang adds a fault, DELETE
// clears them. A match that ends in "$" matches only at the end of the path:
// "/api/share/links$" fails the list of links and none of the paths below it.
std::optional<FakeHttpReply> fakeFaultControl(const FakeHttpRequest &request) {
    // nullopt passes the request on to the faults and the handler. Whatever else arrives on this
    // path is answered here, wrong input included.
    if (request.path != QStringLiteral("/__faults")) {
        return std::nullopt;
    }
    if (request.method == "DELETE") {
        fakeClearFaults();
        return FakeHttpReply::json("{}");
    }
    const QString match = request.query.queryItemValue(QStringLiteral("match"), QUrl::FullyDecoded);
    const QString answer = request.query.queryItemValue(QStringLiteral("answer"));
    bool number = false;
    const int status = answer.toInt(&number);
    const bool hang = answer == QStringLiteral("hang");
    // Both limits are inclusive, so 400 and 599 are accepted, while 399, 600 and "abc" get the 400
    // answer and add nothing.
    if (request.method != "POST" || match.isEmpty() ||
        (!hang && (!number || status < 400 || status > 599))) {
        return FakeHttpReply::json(R"({"error": "POST match=<path part>&answer=<400..599>|hang"})",
                                   400);
    }
    fakeFaults().push_back(FakeFault{match, hang, hang ? 500 : status});
    return FakeHttpReply::json("{}");
}

// Compares with the decoded path, without the query, and minds case. A lone "$" leaves an empty
// ending and so matches every path.
bool fakeFaultMatches(const FakeFault &fault, const QString &path) {
    if (fault.match.endsWith(u'$')) {
        return path.endsWith(QStringView(fault.match).chopped(1));
    }
    return path.contains(fault.match);
}

// When several faults match, the one added first wins.
const FakeFault *fakeFaultFor(const FakeHttpRequest &request) {
    for (const FakeFault &fault : fakeFaults()) {
        if (fakeFaultMatches(fault, request.path)) {
            return &fault;
        }
    }
    return nullptr;
}

} // namespace

// Takes the values as they come, without the checks of the POST form: the caller keeps the status
// in range, and an empty match hits every path.
void fakeAddFault(const QString &match, int status) {
    fakeFaults().push_back(FakeFault{match, false, status});
}

// The 500 is not sent, because read() handles a hang before it looks at the status.
void fakeAddHang(const QString &match) {
    fakeFaults().push_back(FakeFault{match, true, 500});
}

// The faults go first, so a client that retries as soon as its connection drops is not caught by
// the same fault again.
void fakeClearFaults() {
    fakeFaults().clear();
    fakeDropHungRequests();
}

void fakeDropHungRequests() {
    // Taken first: an abort may reach a host that records a new hang.
    const std::vector<QPointer<QTcpSocket>> sockets = std::move(fakeHungSockets());
    fakeHungSockets().clear();
    for (const QPointer<QTcpSocket> &socket : sockets) {
        // The pointer is null when the client has closed the connection and the socket was deleted
        // in the meantime.
        if (socket) {
            socket->abort();
        }
    }
}

FakeHttpHost::FakeHttpHost(QString name, Handler handler, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_handler(std::move(handler)) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpHost::accept);
}

// Listens on IPv4 loopback only, which is the address authority() gives out.
bool FakeHttpHost::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

// Meaningful only after listen() succeeded; until then the port is 0.
QString FakeHttpHost::authority() const {
    return QStringLiteral("127.0.0.1:") + QString::number(port());
}

void FakeHttpHost::accept() {
    // One newConnection signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // As children of the host, open sockets are deleted by its QObject destructor, after its
        // connections are cut. The lambdas below then cannot run on a buffer map that is already
        // gone.
        socket->setParent(this);
        m_buffers[socket] = {};
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { read(socket); });
        // deleteLater() is needed because the socket itself is emitting this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            m_buffers.erase(socket);
            socket->deleteLater();
        });
    }
}

// Data may arrive as part of a request or as several at once, so the loop answers whole requests
// and leaves the rest buffered. An abort() emits disconnected, which erases the entry `buffer`
// refers to; each one must be followed by a return.
void FakeHttpHost::read(QTcpSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    while (true) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > kFakeHttpMaxHead) {
                socket->abort();
            }
            return;
        }
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        if (start.size() < 2) {
            socket->abort();
            return;
        }
        FakeHttpRequest request;
        request.method = start[0];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Skips lines without a name. The value may contain colons, since only the first one
            // splits, and a repeated header keeps its last value.
            if (colon > 0) {
                request.headers[line.left(colon).trimmed().toLower()] =
                    line.mid(colon + 1).trimmed();
            }
        }
        bool lengthOk = true;
        const auto length = request.headers.find("content-length");
        // No Content-Length means no body. A value that is not a number clears lengthOk, and the
        // connection is dropped.
        const qsizetype bodyLength =
            length == request.headers.end() ? 0 : length->second.toLongLong(&lengthOk);
        if (!lengthOk || bodyLength < 0 || bodyLength > kFakeHttpMaxBody) {
            socket->abort();
            return;
        }
        // The buffer is left untouched, so the head is parsed again when more data comes. With the
        // head ending at 40 and a body of 10, 54 bytes are needed, 4 of them the blank line.
        if (buffer.size() < headEnd + 4 + bodyLength) {
            return;
        }
        request.body = buffer.mid(headEnd + 4, bodyLength);
        // Removed before answering, so the next turn starts at the following request.
        buffer.remove(0, headEnd + 4 + bodyLength);
        const QUrl target(QString::fromLatin1(start[1]));
        request.path = target.path();
        request.encodedPath = target.path(QUrl::FullyEncoded);
        request.query = QUrlQuery(target);

        // Checked before the faults, so a fault matching "/" cannot block the request that clears
        // it.
        std::optional<FakeHttpReply> control = fakeFaultControl(request);
        const FakeFault *fault = control ? nullptr : fakeFaultFor(request);
        if (fault != nullptr && fault->hang) {
            fakeHungSockets().emplace_back(socket);
            countAsHeld(socket);
            // Later bytes on this connection are ignored. `buffer` dangles from here on, hence the
            // return; the disconnected handler stays connected and still deletes the socket.
            m_buffers.erase(socket);
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            emit requestLogged(m_name + u' ' + QString::fromLatin1(request.method) + u' ' +
                               QString::fromLatin1(start[1]) + QStringLiteral(" -> (hangs)"));
            return;
        }
        // A fault answers without calling the handler, so the failed request has no effect on the
        // service's state.
        const FakeHttpReply reply =
            control ? *control
            : fault ? FakeHttpReply::json(R"({"errors": [{"status": ")" +
                                              QByteArray::number(fault->status) + R"("}]})",
                                          fault->status)
                    : m_handler(request);
        // A reply held by the handler joins the same list as a hang, so fakeDropHungRequests()
        // ends both.
        if (reply.hold) {
            fakeHungSockets().emplace_back(socket);
            countAsHeld(socket);
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                         fakeHttpReason(reply.status) + "\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        // On a connection that stays open, this byte count is how the client finds the end of the
        // body.
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (!reply.location.isEmpty()) {
            out += "Location: " + reply.location + "\r\n";
        }
        for (const auto &[name, value] : reply.headers) {
            out += name + ": " + value + "\r\n";
        }
        out += "Connection: keep-alive\r\n\r\n";
        out += reply.body;
        socket->write(out);
        emit requestLogged(m_name + u' ' + QString::fromLatin1(request.method) + u' ' +
                           QString::fromLatin1(start[1]) + QStringLiteral(" -> ") +
                           QString::number(reply.status));
    }
}

} // namespace lirva::test
