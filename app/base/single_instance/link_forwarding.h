#pragma once

#include "app/base/single_instance/link_policy.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace lirva::app::base::single_instance {

// The running instance's end: accepts local connections, reads one message
// of newline-separated links from each (bounded in size and time) and
// announces every link that passes the policy. An empty message asks the
// running instance to come to the front.
class LinkForwardServer final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kConnectionTimeoutMs = 2000;

    explicit LinkForwardServer(utils::Scheduler &scheduler, LinkPolicy policy = {},
                               QObject *parent = nullptr);
    ~LinkForwardServer() override;

    // The per-user socket: in the runtime folder, which only the user can
    // enter.
    [[nodiscard]] static QString defaultServerName();

    enum class ListenResult {
        listening,
        otherInstanceRunning,
        failed
    };
    // Takes the name; a stale socket left by a crashed instance is removed
    // first. `otherInstanceRunning` when a live instance answers on it.
    ListenResult listen(const QString &serverName = defaultServerName());
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] QString fullServerName() const;

signals:
    void linkReceived(const QUrl &link);
    void linkRejected(const QString &reason);
    void activationRequested();

private:
    struct Connection;
    void accept();
    void read(QLocalSocket *socket);
    void finish(QLocalSocket *socket);
    void drop(QLocalSocket *socket, const QString &reason);

    utils::Scheduler *m_scheduler;
    LinkPolicy m_policy;
    QLocalServer *m_server;
    std::map<QLocalSocket *, std::unique_ptr<Connection>> m_connections;
};

// How a hand-over to the running instance ended; anything but `delivered`
// means the running instance got none of the links.
enum class ForwardResult {
    delivered,
    noInstance,
    linkTooLong,
    tooManyLinks,
    // Connected, but the message did not go out in time.
    notWritten
};
[[nodiscard]] QString forwardResultText(ForwardResult result);

// One line of a message from a later launch: the link the policy takes, or
// why it does not.
struct ForwardedLine {
    std::optional<QUrl> link;
    QString refusal;
};

// A message from a later launch, read. An empty one (no line) asks for the
// window; at most kMaxLinksPerMessage links are taken.
struct ForwardedMessage {
    bool activation = false;
    QList<ForwardedLine> lines;
};

// What the running instance makes of the bytes a connection sent: outside
// input, so anything is refused with a reason rather than trusted.
[[nodiscard]] ForwardedMessage readForwardedMessage(const QByteArray &message,
                                                    const LinkPolicy &policy);

// The message a later launch sends for `links`: each link's wire form on a
// line of its own. Nothing, with `why`, when a link is longer than the
// policy's bound or there are more links than one message carries.
[[nodiscard]] std::optional<QByteArray> encodeForwardedLinks(const QList<QUrl> &links,
                                                             ForwardResult *why = nullptr);

// A second launch's end: hands `links` to the running instance, all of them
// or (unless `delivered`) none. Each link is bounded as LinkPolicy bounds
// it, on its wire form. Blocking and bounded by `timeoutMs`; meant for the
// moment before the event loop runs.
[[nodiscard]] ForwardResult
forwardToRunningInstance(const QList<QUrl> &links,
                         const QString &serverName = LinkForwardServer::defaultServerName(),
                         int timeoutMs = 1000);

} // namespace lirva::app::base::single_instance
