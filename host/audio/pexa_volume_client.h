#pragma once

#include "host/audio/pexa_volume_frames.h"
#include "host/audio/pexa_volume_protocol.h"
#include "utils/scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QTcpSocket;

namespace lirva::host::audio {

// The host's connection to the companion volume app: one TCP connection to
// the loopback address, newline-delimited JSON both ways. Reconnects on its
// own once a second while it has none, drops a connection that stays silent
// for more than 4 s, runs refreshes (one "get" that any number of callers
// wait on) and ends unanswered requests after 3 s. Holds the companion's
// last reported state.
//
// Main thread only. Time comes from the scheduler. Nothing runs after
// destruction: no completion, no signal.
class PexaVolumeClient : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 51347;
    static constexpr qint64 kTickMs = 1000;
    static constexpr qint64 kSilenceLimitMs = 4000;
    static constexpr qint64 kDeadlineMs = 3000;

    using Result = std::variant<PexaVolumeState, PexaVolumeFailure>;
    using Completion = std::function<void(const Result &)>;

    explicit PexaVolumeClient(utils::Scheduler &scheduler, quint16 port = kDefaultPort,
                              QObject *parent = nullptr);
    ~PexaVolumeClient() override;

    // The companion's state from the last accepted message; none before the
    // first and after every failure.
    [[nodiscard]] const std::optional<PexaVolumeState> &state() const { return m_state; }
    // A connection exists (it may still be connecting).
    [[nodiscard]] bool hasConnection() const { return m_socket != nullptr; }
    [[nodiscard]] bool isRefreshing() const { return m_refreshId.has_value(); }

    // Connects and starts the supervision; only the first call does anything.
    void start();

    // Asks for a fresh state. `completion` runs once when the refresh ends
    // (an answer with its id, a failure of the client, or its 3 s deadline);
    // it reads state() itself. Calls made while a refresh runs join it.
    void refresh(std::function<void()> completion);

    // Sends a request the caller has checked on the current connection.
    // `completion` runs once: with the companion's state, or with a failure
    // (the refusal, the connection's end, or a time-out 3 s after sending;
    // a time-out ends only this request).
    void request(const PexaVolumeRequest &request, Completion completion);

signals:
    void stateChanged();

private:
    void connectToCompanion();
    void tick();
    void send(const PexaVolumeRequest &request, QTcpSocket *socket);
    void handleConnected(QTcpSocket *socket);
    void handleSocketError(QTcpSocket *socket);
    void handleDisconnected(QTcpSocket *socket);
    void receive(QTcpSocket *socket);
    // False when the connection failed on the way.
    bool handleLine(QTcpSocket *socket, const QByteArray &line);
    void expireRefresh(const QString &id);
    void expireRequest(const QString &id, const QPointer<QTcpSocket> &socket);
    void setState(const std::optional<PexaVolumeState> &state);
    void finishRefresh();
    void fail(const PexaVolumeFailure &failure);
    void dropSocket();

    utils::Scheduler &m_scheduler;
    quint16 m_port;
    std::optional<PexaVolumeState> m_state;
    QTcpSocket *m_socket = nullptr;
    bool m_connected = false;
    PexaVolumeFrames m_frames;
    utils::Timer m_timer;
    bool m_started = false;
    qint64 m_lastReadMs = 0;
    QHash<QString, Completion> m_pending;
    std::optional<QString> m_refreshId;
    std::vector<std::function<void()>> m_refreshCallbacks;
};

} // namespace lirva::host::audio
