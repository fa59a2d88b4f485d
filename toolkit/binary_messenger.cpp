/*
 * Carries messages between two linked ends and their replies back. A send is queued on the sending
 * end's event loop; from there the peer looks up its handler and gives it a BinaryReply, whose
 * answer is queued back to the sender's callback. Reply state is shared so that it can outlive
 * either end, and it points to both ends weakly. The coroutine form wraps the plain send and
 * records its wait, so that the destructor can finish waits whose queued events die with the end.
 */
#include "toolkit/binary_messenger.h"

#include "toolkit/toolkit_log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <coroutine>
#include <exception>
#include <optional>

namespace lirva::toolkit {

struct BinaryReply::State {
    // The end whose handler answers: protocol violations are its fault.
    QPointer<BinaryMessenger> messenger;
    // The end that waits for the answer.
    QPointer<BinaryMessenger> sender;
    QString channel;
    ReplyCallback callback;
    // Set by an atomic exchange in send, so when several threads answer at once just one delivers
    // and the others are reported.
    std::atomic<bool> answered{false};
};

// The reply being overwritten is dropped first: if unanswered, it is reported and answered empty
// before its state is replaced.
BinaryReply &BinaryReply::operator=(BinaryReply &&other) noexcept {
    if (this != &other) {
        dropIfUnanswered();
        m_state = std::move(other.m_state);
    }
    return *this;
}

BinaryReply::~BinaryReply() {
    dropIfUnanswered();
}

void BinaryReply::reportLater(const std::shared_ptr<State> &state, const QString &what) {
    // Replies may be answered off the main thread; the report is not.
    if (state->messenger) {
        QMetaObject::invokeMethod(
            state->messenger,
            [state, what]() {
                if (state->messenger) {
                    state->messenger->reportViolation(state->channel, what);
                }
            },
            Qt::QueuedConnection);
    }
}

bool BinaryReply::isAnswered() const {
    // An empty or moved-from reply counts as answered, so it has nothing to report when destroyed.
    return !m_state || m_state->answered.load();
}

void BinaryReply::send(const QByteArray &reply) {
    if (!m_state) {
        return;
    }
    const auto state = m_state;
    if (state->answered.exchange(true)) {
        reportLater(state, QStringLiteral("reply sent twice"));
        return;
    }
    if (!state->sender || !state->callback) {
        return;
    }
    // Queued even when already on the sender's thread, so the callback does not run from within
    // this call. If the sender is destroyed first, Qt discards the queued call.
    QMetaObject::invokeMethod(
        state->sender,
        [state, reply]() {
            if (state->callback) {
                state->callback(reply);
            }
        },
        Qt::QueuedConnection);
}

void BinaryReply::dropIfUnanswered() {
    if (!m_state || m_state->answered.load()) {
        return;
    }
    const auto state = m_state;
    reportLater(state, QStringLiteral("reply dropped unanswered"));
    // The temporary shares the state, and send marks it answered before the temporary is
    // destroyed, so its own destructor does not come back here.
    BinaryReply(state).send({});
}

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

// One reply `sendAsync` waits for, shared by the send's callback, the
// waiting frame and the end's list of what it still waits for.
struct BinaryMessenger::AwaitedReply {
    std::optional<QByteArray> reply;
    std::coroutine_handle<> waiter;

    void answer(const QByteArray &value) {
        if (reply) {
            return;
        }
        reply = value;
        if (waiter) {
            // The handle is cleared before the resume: the coroutine may run to its end in there,
            // after which the handle must not be used.
            std::exchange(waiter, {}).resume();
        }
    }
};

BinaryMessenger::~BinaryMessenger() {
    // The sends resumed here may send again: those are answered at once.
    m_going = true;
    while (!m_awaited.empty()) {
        // Taken out of the member before the loop, since a resumed coroutine may call sendAsync,
        // which erases from and appends to m_awaited. The outer loop picks up what was added
        // meanwhile.
        const auto awaited = std::exchange(m_awaited, {});
        for (const auto &weak : awaited) {
            if (const auto reply = weak.lock()) {
                reply->answer(QByteArray());
            }
        }
    }
}

void BinaryMessenger::setMessageHandler(const QString &channel, MessageHandler handler) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (handler) {
        m_handlers.insert(channel, std::make_shared<MessageHandler>(std::move(handler)));
        emit handlerChanged(channel, true);
    } else if (m_handlers.remove(channel) > 0) {
        emit handlerChanged(channel, false);
    }
}

bool BinaryMessenger::hasHandler(const QString &channel) const {
    return m_handlers.contains(channel);
}

void BinaryMessenger::connectPeers(BinaryMessenger &first, BinaryMessenger &second) {
    first.m_peer = &second;
    second.m_peer = &first;
}

void BinaryMessenger::send(const QString &channel, const QByteArray &message,
                           ReplyCallback callback) {
    if (m_going) {
        if (callback) {
            callback(QByteArray());
        }
        return;
    }
    const QPointer<BinaryMessenger> sender(this);
    QMetaObject::invokeMethod(
        this,
        [sender, channel, message, callback = std::move(callback)]() mutable {
            if (!sender) {
                return;
            }
            // The peer is read when the event runs, not when send was called, so an end linked in
            // between still gets the message.
            if (auto *receiver = sender->m_peer.data()) {
                receiver->deliver(sender, channel, message, std::move(callback));
                return;
            }
            if (callback) {
                callback(QByteArray());
            }
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::deliver(const QPointer<BinaryMessenger> &sender, const QString &channel,
                              const QByteArray &message, ReplyCallback callback) {
    auto state = std::make_shared<BinaryReply::State>();
    state->messenger = this;
    state->sender = sender;
    state->channel = channel;
    state->callback = std::move(callback);
    BinaryReply reply(state);

    // A shared copy: the handler stays alive while it runs even if it replaces or removes itself
    // through setMessageHandler.
    const auto handler = m_handlers.value(channel);
    if (!handler) {
        reply.send({});
        return;
    }
    try {
        (*handler)(message, std::move(reply));
    } catch (const std::exception &error) {
        // The handler's reply object is gone with the throw and answers empty.
        qCWarning(lcToolkit) << "handler of" << channel << "threw:" << error.what();
    } catch (...) {
        qCWarning(lcToolkit) << "handler of" << channel << "threw an unknown error";
    }
}

void BinaryMessenger::reportViolation(const QString &channel, const QString &what) {
    qCCritical(lcToolkit).noquote() << "channel" << channel << ":" << what;
    emit protocolViolation(channel, what);
}

QCoro::Task<QByteArray> BinaryMessenger::sendAsync(QString channel, QByteArray message) {
    auto shared = std::make_shared<AwaitedReply>();
    // Finished waits leave expired entries behind; clearing them on each call keeps the list from
    // growing without end.
    std::erase_if(m_awaited, [](const auto &weak) { return weak.expired(); });
    m_awaited.push_back(shared);
    send(channel, message, [shared](const QByteArray &reply) { shared->answer(reply); });
    struct Awaiter {
        std::shared_ptr<AwaitedReply> shared;
        // Already true when the end is going: send has then run the callback at once, and the
        // coroutine goes on without suspending.
        bool await_ready() const noexcept { return shared->reply.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { shared->waiter = h; }
        QByteArray await_resume() const { return *shared->reply; }
    };
    // A named awaiter: g++ 12 destroys temporaries in a co_await operand twice.
    Awaiter awaiter{shared};
    co_return co_await awaiter;
}

} // namespace lirva::toolkit
