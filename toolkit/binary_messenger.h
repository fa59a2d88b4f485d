#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace lirva::toolkit {

class BinaryMessenger;

// The one answer to one message. Move-only; answering twice, or dropping it
// unanswered, is a programming error: it is reported through the messenger,
// and a dropped reply is answered empty so the sender never hangs. May be
// answered from any thread; the answer is delivered on the main thread.
class BinaryReply {
public:
    BinaryReply() = default;
    BinaryReply(BinaryReply &&) noexcept = default;
    BinaryReply &operator=(BinaryReply &&other) noexcept;
    BinaryReply(const BinaryReply &) = delete;
    BinaryReply &operator=(const BinaryReply &) = delete;
    ~BinaryReply();

    void send(const QByteArray &reply);
    [[nodiscard]] bool isAnswered() const;

private:
    friend class BinaryMessenger;
    struct State;
    explicit BinaryReply(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    void dropIfUnanswered();
    static void reportLater(const std::shared_ptr<State> &state, const QString &what);

    std::shared_ptr<State> m_state;
};

using MessageHandler = std::function<void(const QByteArray &message, BinaryReply reply)>;
using ReplyCallback = std::function<void(const QByteArray &reply)>;

// One end of the named channels between the host and the application
// library, in process. Each end has its own handlers; what one end sends is
// handled by the handlers of the other end. Messages and replies are always
// delivered on a later turn of the main thread's loop, never re-entrantly,
// whatever thread sent them.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    explicit BinaryMessenger(QObject *parent = nullptr);
    ~BinaryMessenger() override;

    // Links two ends; each is the other's peer.
    static void connectPeers(BinaryMessenger &first, BinaryMessenger &second);
    [[nodiscard]] BinaryMessenger *peer() const { return m_peer.data(); }

    // A null handler removes the channel's handler. Main thread only.
    void setMessageHandler(const QString &channel, MessageHandler handler);
    [[nodiscard]] bool hasHandler(const QString &channel) const;

    // Sends `message` to the peer's handler of `channel`; `callback`
    // (optional) gets the reply on the main thread. A channel without a
    // handler, or an end without a peer, answers with the empty reply, and
    // so does this end as it goes, for every send of its own still waiting.
    void send(const QString &channel, const QByteArray &message, ReplyCallback callback = {});
    [[nodiscard]] QCoro::Task<QByteArray> sendAsync(QString channel, QByteArray message);

signals:
    // A channel's handler on this end was installed or removed.
    void handlerChanged(const QString &channel, bool installed);
    // A reply answered twice or dropped unanswered.
    void protocolViolation(const QString &channel, const QString &what);

private:
    friend class BinaryReply;
    void deliver(const QPointer<BinaryMessenger> &sender, const QString &channel,
                 const QByteArray &message, ReplyCallback callback);
    void reportViolation(const QString &channel, const QString &what);

    struct AwaitedReply;

    QHash<QString, std::shared_ptr<MessageHandler>> m_handlers;
    QPointer<BinaryMessenger> m_peer;
    // The replies `sendAsync` still waits for. The events Qt still holds for
    // this end (a message not handed on yet, an answer not delivered yet) go
    // with it unrun, so the end answers these itself as it goes.
    std::vector<std::weak_ptr<AwaitedReply>> m_awaited;
    bool m_going = false;
};

} // namespace lirva::toolkit
