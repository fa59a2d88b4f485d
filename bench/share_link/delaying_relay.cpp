#include "bench/share_link/delaying_relay.h"

#include "tests/support/held_requests.h"
#include "utils/virtual_scheduler.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <cmath>

namespace lirva::bench {

// One accepted connection and its own connection to the service. Both
// sockets are children of the pipe, so a delivery whose pipe is gone is
// dropped by the scheduler's context check.
struct DelayingRelay::Pipe : QObject {
    QTcpSocket *client = nullptr;
    QTcpSocket *upstream = nullptr;
    // Monotonic time the last chunk each way is due, so order is kept.
    qint64 toUpstreamDueMs = 0;
    qint64 toClientDueMs = 0;
    // Chunks read from either side and not yet passed on.
    int holding = 0;
};

DelayingRelay::DelayingRelay(utils::VirtualScheduler &scheduler, quint16 upstreamPort,
                             LinkDelay delay, std::uint32_t seed, RelayedTraffic traffic)
    : m_scheduler(scheduler)
    , m_upstreamPort(upstreamPort)
    , m_delay(delay)
    , m_traffic(traffic)
    , m_random(seed) {
    connect(&m_server, &QTcpServer::newConnection, this, [this]() { accept(); });
}

DelayingRelay::~DelayingRelay() {
    m_server.close();
    m_pipes.clear();
}

bool DelayingRelay::listen() {
    return m_server.listen(QHostAddress::LocalHost, 0);
}

qint64 DelayingRelay::drawDelay() {
    double extra = 0.0;
    if (m_delay.jitterMs > 0) {
        if (m_delay.shape == JitterShape::uniform) {
            std::uniform_int_distribution<qint64> jitter(0, m_delay.jitterMs);
            extra = double(jitter(m_random));
        } else {
            std::normal_distribution<double> jitter(double(m_delay.jitterMs) / 2.0,
                                                    double(m_delay.jitterMs) / 4.0);
            extra = jitter(m_random);
        }
    }
    const qint64 delay = std::max<qint64>(0, m_delay.latencyMs + std::llround(extra));
    m_delays.push_back(delay);
    return delay;
}

void DelayingRelay::accept() {
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto pipe = std::make_unique<Pipe>();
        Pipe *raw = pipe.get();
        client->setParent(raw);
        raw->client = client;
        raw->upstream = new QTcpSocket(raw);
        raw->upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
        // Loopback connects complete in the kernel without the service's
        // accept, so this does not wait on our own loop.
        if (!raw->upstream->waitForConnected(2'000)) {
            client->abort();
            continue;
        }
        // Bytes one side sent reach the other after a drawn delay.
        const auto forward = [this, raw](QTcpSocket *from, QTcpSocket *to, qint64 *dueMs) {
            const QByteArray chunk = from->readAll();
            if (chunk.isEmpty()) {
                return;
            }
            const qint64 now = m_scheduler.monotonicMs();
            *dueMs = std::max(*dueMs, now + drawDelay());
            ++m_inFlight;
            // One request at a time on an HTTP connection: while the relay
            // holds any of its chunks, its request (or its answer) waits for
            // the virtual clock, not for the network.
            const bool counts = m_traffic == RelayedTraffic::requests;
            if (counts && raw->holding++ == 0) {
                test::countAsHeld(raw->client);
            }
            m_scheduler.schedule(*dueMs - now, raw, [this, raw, to, chunk, counts]() {
                --m_inFlight;
                if (counts && --raw->holding == 0) {
                    test::releaseHeld(raw->client);
                }
                to->write(chunk);
            });
        };
        const auto close = [this, raw](QTcpSocket *to, qint64 *dueMs) {
            const qint64 now = m_scheduler.monotonicMs();
            *dueMs = std::max(*dueMs, now + drawDelay());
            m_scheduler.schedule(*dueMs - now, raw, [to]() { to->disconnectFromHost(); });
        };
        connect(client, &QTcpSocket::readyRead, raw,
                [raw, forward]() { forward(raw->client, raw->upstream, &raw->toUpstreamDueMs); });
        connect(raw->upstream, &QTcpSocket::readyRead, raw,
                [raw, forward]() { forward(raw->upstream, raw->client, &raw->toClientDueMs); });
        connect(client, &QTcpSocket::disconnected, raw,
                [raw, close]() { close(raw->upstream, &raw->toUpstreamDueMs); });
        connect(raw->upstream, &QTcpSocket::disconnected, raw,
                [raw, close]() { close(raw->client, &raw->toClientDueMs); });
        m_pipes.push_back(std::move(pipe));
        // Anything the client sent with its connect.
        forward(client, raw->upstream, &raw->toUpstreamDueMs);
    }
}

} // namespace lirva::bench
