#pragma once

#include "tests/support/loopback_http_server.h"

#include <QtCore/QString>

#include <deque>
#include <vector>

namespace lirva::app::components::images::test {

// An artwork server on the loopback interface. "/art/<name>/{w}x{h}.png"
// answers a PNG of exactly the requested size, so a test sees which size was
// asked for; queued failures answer first.
class ImageTestServer {
public:
    ImageTestServer();

    // The template a view is given: ".../art/<name>/{w}x{h}.png".
    [[nodiscard]] QString urlTemplate(const QString &name) const;
    // The next request answers with this status and a text body.
    void failNext(int status) { m_failures.push_back(status); }
    // The next request answers 200 with bytes that are no picture.
    void garbageNext() { m_failures.push_back(0); }

    struct Seen {
        QString path;
        int width = 0;
        int height = 0;
    };
    [[nodiscard]] const std::vector<Seen> &seen() const { return m_seen; }

private:
    lirva::test::LoopbackHttpServer m_server;
    std::deque<int> m_failures;
    std::vector<Seen> m_seen;
};

} // namespace lirva::app::components::images::test
