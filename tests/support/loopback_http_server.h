#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtHttpServer/QHttpServer>

#include <memory>

namespace lirva::test {

// A real HTTP server on 127.0.0.1 and an ephemeral port. Tests add routes on
// `server()` and point the code under test at `url(path)`.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    [[nodiscard]] QHttpServer &server() { return *m_server; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] QUrl url(const QString &path) const;

private:
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
};

} // namespace lirva::test
