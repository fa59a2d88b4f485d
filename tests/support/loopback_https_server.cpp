/*
 * Serves scripted answers over TLS on a loopback address, using a self-signed certificate made
 * once per process. Accept takes each new socket, read collects its bytes until a whole request is
 * there, and answer looks up the route and then replies, holds the request or cuts the connection.
 * Each whole request is recorded before it is answered, so tests can count requests by path.
 * Clients have to use the matching client configuration to trust the server. Hangs enter the
 * shared list of held requests, so that waiting loops can leave them out.
 */
#include "tests/support/loopback_https_server.h"

#include "tests/support/held_requests.h"

#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace lirva::test {

namespace {

// Codes not listed get the plain word "Status", which is enough because HTTP clients go by the
// number.
QByteArray loopbackHttpsReason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The pointer leads into the BIO's own memory. QByteArray copies it, so the text outlives the BIO.
QByteArray loopbackHttpsBioText(BIO *bio) {
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

// Builds the key and certificate with OpenSSL and hands them to Qt as PEM text. Each call makes a
// new key, so server and clients must share one result.
TestCertificate makeLoopbackTestCertificate() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) {
        throw std::runtime_error("test certificate: key generation failed");
    }
    // The field counts from zero: 2 means X.509 version 3, which the extensions below need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from an hour ago, which allows for small clock differences, until 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Lirva loopback test"), -1,
                               -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires. The name is
    // copied, so its entry has to be added first.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    // Clients compare the host in the URL with the alternative names, so a server on another
    // address needs an entry here. CA:TRUE lets the certificate act as its own authority.
    for (const auto &[nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1,IP:127.0.0.2,DNS:localhost"},
          std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr) {
            throw std::runtime_error("test certificate: extension failed");
        }
        // The certificate takes a copy, so the extension is still ours to free.
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        throw std::runtime_error("test certificate: signing failed");
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(certBio.get(), cert.get());
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    TestCertificate result{QSslCertificate(loopbackHttpsBioText(certBio.get()), QSsl::Pem),
                           QSslKey(loopbackHttpsBioText(keyBio.get()), QSsl::Ec, QSsl::Pem)};
    if (result.certificate.isNull() || result.key.isNull()) {
        throw std::runtime_error("test certificate: Qt could not read it");
    }
    return result;
}

} // namespace

const TestCertificate &TestCertificate::instance() {
    static const TestCertificate certificate = makeLoopbackTestCertificate();
    return certificate;
}

QSslConfiguration TestCertificate::clientConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the system's authorities, so a client with this configuration trusts this
    // certificate alone.
    configuration.setCaCertificates({certificate});
    return configuration;
}

// Names are stored in lower case by read, hence the conversion. An absent header gives an empty
// value; hasHeader tells the two apart.
QByteArray ScriptedRequest::header(const QByteArray &name) const {
    const auto found = headers.find(name.toLower());
    return found == headers.end() ? QByteArray() : found->second;
}

bool ScriptedRequest::hasHeader(const QByteArray &name) const {
    return headers.contains(name.toLower());
}

ScriptedReply ScriptedReply::json(int status, QByteArray body) {
    return ScriptedReply{
        Action::respond, status, {{"Content-Type", "application/json"}}, std::move(body)};
}

ScriptedReply ScriptedReply::text(int status, QByteArray body, QByteArray contentType) {
    return ScriptedReply{
        Action::respond, status, {{"Content-Type", std::move(contentType)}}, std::move(body)};
}

ScriptedReply ScriptedReply::redirect(int status, const QUrl &location) {
    return ScriptedReply{Action::respond, status, {{"Location", location.toEncoded()}}, {}};
}

// The status of 0 is never sent: answer returns before it writes anything.
ScriptedReply ScriptedReply::hang() {
    return ScriptedReply{Action::hang, 0, {}, {}};
}

ScriptedReply ScriptedReply::reset() {
    return ScriptedReply{Action::reset, 0, {}, {}};
}

LoopbackHttpsServer::LoopbackHttpsServer(const QHostAddress &address)
    : m_address(address), m_server(std::make_unique<QSslServer>()) {
    const TestCertificate &certificate = TestCertificate::instance();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate.certificate);
    configuration.setPrivateKey(certificate.key);
    // The server asks its clients for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    // Connected before listening starts, so that no connection can arrive unnoticed.
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(),
                     [this]() { accept(); });
    if (!m_server->listen(address, 0)) {
        throw std::runtime_error("loopback HTTPS server could not listen");
    }
    m_port = m_server->serverPort();
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    m_server->close();
}

QUrl LoopbackHttpsServer::baseUrl() const {
    return QUrl(QStringLiteral("https://%1:%2").arg(host()).arg(m_port));
}

QUrl LoopbackHttpsServer::url(const QString &pathAndQuery) const {
    const QString relative = pathAndQuery.startsWith(u'/') ? pathAndQuery : u'/' + pathAndQuery;
    // Joined as text, so that a "?" in "/song?id=1" starts a query; setPath would escape it.
    return QUrl(baseUrl().toString() + relative);
}

void LoopbackHttpsServer::route(const QString &path, ScriptedHandler handler) {
    m_routes[path] = std::move(handler);
}

// Gives the replies in order and then repeats the last: with two replies, requests one, two and
// three get indexes 0, 1 and 1. There must be at least one reply, as the last index is size - 1.
// The shared pointers let copies of the handler keep one count.
void LoopbackHttpsServer::routeSequence(const QString &path, std::vector<ScriptedReply> replies) {
    auto script = std::make_shared<std::vector<ScriptedReply>>(std::move(replies));
    auto next = std::make_shared<std::size_t>(0);
    route(path, [script, next](const ScriptedRequest &) {
        const std::size_t index = std::min(*next, script->size() - 1);
        ++*next;
        return (*script)[index];
    });
}

int LoopbackHttpsServer::requestCount(const QString &path) const {
    int count = 0;
    for (const ScriptedRequest &request : m_requests) {
        if (request.path == path) {
            ++count;
        }
    }
    return count;
}

void LoopbackHttpsServer::accept() {
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *pending = m_server->nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(pending);
        if (socket == nullptr) {
            pending->deleteLater();
            continue;
        }
        ++m_connections;
        socket->setParent(m_server.get());
        QObject::connect(socket, &QSslSocket::readyRead, m_server.get(),
                         [this, socket]() { read(socket); });
        QObject::connect(socket, &QSslSocket::disconnected, m_server.get(), [this, socket]() {
            m_buffers.erase(socket);
            // Deleted later because the socket is still emitting its own signal here.
            socket->deleteLater();
        });
        // Bytes that came before the connection to readyRead gave us no signal, so they are read
        // now.
        if (socket->bytesAvailable() > 0) {
            read(socket);
        }
    }
}

void LoopbackHttpsServer::read(QSslSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or several at once. Whole requests are cut from the
    // front, and the rest stays in the buffer for the next call.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        ScriptedRequest request;
        const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
        if (requestLine.size() < 2) {
            socket->abort();
            return;
        }
        request.method = requestLine[0];
        request.target = requestLine[1];
        request.path = QUrl(QString::fromUtf8(request.target)).path();
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QByteArray line = lines[index].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                request.headers[line.left(colon).trimmed().toLower()] =
                    line.mid(colon + 1).trimmed();
            }
        }
        // Without the header the length is 0. With the blank line found at 60 and a length of 5,
        // the request needs 60 + 4 + 5 = 69 bytes; until then nothing is consumed, and the header
        // is parsed again next time.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.push_back(request);
        answer(socket, request);
        // A reset has erased this socket's buffer, so `buffer` no longer refers to anything and
        // the loop must end before touching it.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            return;
        }
    }
}

void LoopbackHttpsServer::answer(QSslSocket *socket, const ScriptedRequest &request) {
    // Routes match the path without its query; an unknown path gets a 404.
    const auto found = m_routes.find(request.path);
    const ScriptedReply reply =
        found == m_routes.end() ? ScriptedReply::text(404, "no route") : found->second(request);
    switch (reply.action) {
    case ScriptedReply::Action::hang:
        countAsHeld(socket);
        return;
    case ScriptedReply::Action::reset:
        m_buffers.erase(socket);
        socket->abort();
        return;
    case ScriptedReply::Action::respond:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                      loopbackHttpsReason(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    // The connection stays open after the reply, so the client needs the length to know where the
    // body ends.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head + reply.body);
}

} // namespace lirva::test
