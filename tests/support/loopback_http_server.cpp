/*
 * Listens for plain HTTP on a free loopback port as soon as it is constructed, or throws, and
 * builds test URLs from that port.
 */
#include "tests/support/loopback_http_server.h"

#include <QtNetwork/QHostAddress>

#include <stdexcept>

namespace lirva::test {

LoopbackHttpServer::LoopbackHttpServer() : m_server(std::make_unique<QHttpServer>()) {
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0) {
        throw std::runtime_error("loopback HTTP server could not listen");
    }
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QUrl LoopbackHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl LoopbackHttpServer::url(const QString &path) const {
    QUrl result = baseUrl();
    // A missing leading slash is added, so "song" and "/song" give the same URL.
    result.setPath(path.startsWith(u'/') ? path : u'/' + path);
    return result;
}

} // namespace lirva::test
