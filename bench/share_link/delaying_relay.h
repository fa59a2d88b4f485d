#pragma once

// A TCP relay on 127.0.0.1 in front of one loopback service, which holds
// every chunk it reads for a simulated one-way network delay before passing
// it on, timed by the virtual scheduler. Each read is taken as one message:
// on the relay's links an HTTP request, its answer or a realtime frame is
// one read. A chunk never overtakes the one before it in the same
// direction (TCP keeps order), so a short delay behind a long one waits.
//
// A relay of HTTP links tells the test rigs that it holds a request on
// purpose while a chunk of its connection waits for its time (countAsHeld):
// the rigs hold the virtual clock while a request is on its way, and a
// request this relay holds only moves on when the clock does.
#include <QtCore/QObject>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace lirva::utils {
class VirtualScheduler;
}

namespace lirva::bench {

enum class JitterShape {
    // latency + U(0, jitter)
    uniform,
    // latency + N(jitter / 2, jitter / 4), cut at 0
    normal,
};

// What a relay's links carry.
enum class RelayedTraffic {
    // HTTP requests and their answers: the app counts each as a reply on
    // its way, so the relay counts what it holds of them as held.
    requests,
    // Realtime frames, which no one counts.
    frames,
};

struct LinkDelay {
    qint64 latencyMs = 30;
    qint64 jitterMs = 40;
    JitterShape shape = JitterShape::uniform;
};

class DelayingRelay final : public QObject {
public:
    DelayingRelay(utils::VirtualScheduler &scheduler, quint16 upstreamPort, LinkDelay delay,
                  std::uint32_t seed, RelayedTraffic traffic);
    ~DelayingRelay() override;
    DelayingRelay(const DelayingRelay &) = delete;
    DelayingRelay &operator=(const DelayingRelay &) = delete;

    // False when no loopback port is free.
    bool listen();
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

    // Chunks read and not yet passed on.
    [[nodiscard]] int inFlight() const { return m_inFlight; }
    // Every delay drawn (ms), in order.
    [[nodiscard]] const std::vector<qint64> &delays() const { return m_delays; }

private:
    struct Pipe;

    void accept();
    [[nodiscard]] qint64 drawDelay();

    utils::VirtualScheduler &m_scheduler;
    quint16 m_upstreamPort;
    LinkDelay m_delay;
    RelayedTraffic m_traffic;
    std::mt19937 m_random;
    QTcpServer m_server;
    std::vector<std::unique_ptr<Pipe>> m_pipes;
    int m_inFlight = 0;
    std::vector<qint64> m_delays;
};

} // namespace lirva::bench
