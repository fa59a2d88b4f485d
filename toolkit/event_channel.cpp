/*
 * Runs both ends of an event stream over one named channel of a messenger. The consumer installs
 * its message handler and sends "listen"; the producer answers by handing its StreamHandler a
 * fresh EventSink, whose envelopes travel back as messages on the same name. An empty message ends
 * the stream, and a "cancel" call stops it from the consumer's end. Each end keeps its own active
 * flag, and the messenger is held weakly, so sends after its destruction do nothing.
 */
#include "toolkit/event_channel.h"

#include "toolkit/codec_error.h"
#include "toolkit/standard_method_codec.h"
#include "toolkit/toolkit_log.h"

namespace lirva::toolkit {

EventSink::EventSink(BinaryMessenger &messenger, QString channel)
    : m_messenger(&messenger), m_channel(std::move(channel)) {}

void EventSink::success(const Value &event) {
    if (!m_active || m_messenger.isNull()) {
        return;
    }
    m_messenger->send(m_channel, StandardMethodCodec::encodeSuccessEnvelope(event));
}

void EventSink::error(const QString &code, const std::optional<QString> &message,
                      const Value &details) {
    if (!m_active || m_messenger.isNull()) {
        return;
    }
    m_messenger->send(
        m_channel, StandardMethodCodec::encodeErrorEnvelope(MethodError{code, message, details}));
}

void EventSink::endOfStream() {
    if (!m_active || m_messenger.isNull()) {
        return;
    }
    // Cleared before sending, so a second call, or an event sent from within this send, is
    // dropped.
    m_active = false;
    // The empty message is the end mark that handleMessage turns into done().
    m_messenger->send(m_channel, QByteArray());
}

EventChannel::EventChannel(BinaryMessenger &messenger, QString name)
    : m_messenger(&messenger), m_name(std::move(name)) {}

void EventChannel::setStreamHandler(std::shared_ptr<StreamHandler> handler) {
    if (m_messenger.isNull()) {
        return;
    }
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    // Holds the current sink across calls: the lambda and its copies share the outer pointer, so
    // each sees the sink that the last "listen" stored.
    auto sinkHolder = std::make_shared<std::shared_ptr<EventSink>>();
    auto *messenger = m_messenger.data();
    m_messenger->setMessageHandler(m_name, [handler, sinkHolder, messenger, name = m_name](
                                               const QByteArray &message, BinaryReply reply) {
        MethodCall call;
        try {
            call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError &error) {
            // A malformed call is answered but leaves a running stream untouched.
            reply.send(StandardMethodCodec::encodeErrorEnvelope(MethodError{
                QStringLiteral("malformed_call"), QString::fromUtf8(error.what()), nullptr}));
            return;
        }
        if (call.method == QLatin1String("listen")) {
            if (*sinkHolder) {
                // A second listen restarts the stream: the old consumer is done.
                (*sinkHolder)->m_active = false;
                // The result is ignored, since the reply belongs to the new listen, not to the
                // stream it replaces.
                static_cast<void>(handler->onCancel(nullptr));
            }
            *sinkHolder = std::make_shared<EventSink>(*messenger, name);
            // The sink is already stored and active here, so the handler may send events from
            // inside onListen; they go out before the reply to "listen".
            const auto refusal = handler->onListen(call.arguments, *sinkHolder);
            if (refusal) {
                (*sinkHolder)->m_active = false;
                // With the holder empty again, a later "cancel" gets the "No active stream" error
                // and a later "listen" does not call onCancel.
                sinkHolder->reset();
                reply.send(StandardMethodCodec::encodeErrorEnvelope(*refusal));
            } else {
                reply.send(StandardMethodCodec::encodeSuccessEnvelope(nullptr));
            }
            return;
        }
        if (call.method == QLatin1String("cancel")) {
            // endOfStream leaves the sink in the holder, so a "cancel" or a new "listen" after a
            // finished stream still reaches onCancel.
            if (!*sinkHolder) {
                reply.send(StandardMethodCodec::encodeErrorEnvelope(
                    MethodError{QStringLiteral("error"),
                                QStringLiteral("No active stream to cancel"), nullptr}));
                return;
            }
            (*sinkHolder)->m_active = false;
            // The stream is dropped before the handler is asked, so it is over even when onCancel
            // reports a failure.
            sinkHolder->reset();
            const auto failure = handler->onCancel(call.arguments);
            reply.send(failure ? StandardMethodCodec::encodeErrorEnvelope(*failure)
                               : StandardMethodCodec::encodeSuccessEnvelope(nullptr));
            return;
        }
        // The empty reply stands for "not implemented".
        reply.send({});
    });
}

EventSubscription::EventSubscription(BinaryMessenger &messenger, QString channel, QObject *parent)
    : QObject(parent), m_messenger(&messenger), m_channel(std::move(channel)) {}

EventSubscription::~EventSubscription() {
    cancel();
}

void EventSubscription::cancel() {
    if (!m_active) {
        return;
    }
    // Cleared first, so the cancel from the destructor after an explicit one returns early and
    // "cancel" is sent once.
    m_active = false;
    if (m_messenger.isNull()) {
        return;
    }
    // The handler goes before the producer is told, so events still under way no longer reach this
    // subscription.
    m_messenger->setMessageHandler(m_channel, {});
    m_messenger->send(m_channel, StandardMethodCodec::encodeMethodCall(
                                     MethodCall{QStringLiteral("cancel"), nullptr}));
}

void EventSubscription::handleMessage(const QByteArray &message) {
    if (!m_active) {
        return;
    }
    if (message.isEmpty()) {
        // The producer has already ended the stream: clearing the flag before done() keeps a slot
        // that cancels or deletes this object from sending a needless "cancel".
        m_active = false;
        if (!m_messenger.isNull()) {
            m_messenger->setMessageHandler(m_channel, {});
        }
        emit done();
        return;
    }
    try {
        MethodResult result = StandardMethodCodec::decodeEnvelope(message);
        if (auto *value = std::get_if<Value>(&result)) {
            emit event(*value);
        } else if (auto *failure = std::get_if<MethodError>(&result)) {
            emit error(*failure);
        }
    } catch (const CodecError &failure) {
        // A malformed event is reported as an error, and the subscription stays active for the
        // next one.
        qCWarning(lcToolkit) << "malformed event on" << m_channel << ":" << failure.what();
        emit error(MethodError{QStringLiteral("malformed_event"), QString::fromUtf8(failure.what()),
                               nullptr});
    }
}

EventSubscription *EventChannel::receiveBroadcastStream(const Value &arguments, QObject *parent) {
    if (m_messenger.isNull()) {
        return nullptr;
    }
    auto *subscription = new EventSubscription(*m_messenger, m_name, parent);
    // The parent or the caller may delete the subscription while the messenger still holds the
    // lambdas below; the guard then reads as null.
    const QPointer<EventSubscription> guard(subscription);
    m_messenger->setMessageHandler(m_name, [guard](const QByteArray &message, BinaryReply reply) {
        // Events carry no answer, so each message is released with an empty reply, even when the
        // subscription is gone.
        reply.send({});
        if (guard) {
            guard->handleMessage(message);
        }
    });
    const QString name = m_name;
    // Sent only after the handler is in place, because the producer may send its first events
    // while it handles "listen".
    m_messenger->send(
        m_name,
        StandardMethodCodec::encodeMethodCall(MethodCall{QStringLiteral("listen"), arguments}),
        [guard, name](const QByteArray &reply) {
            if (!guard) {
                return;
            }
            try {
                const MethodResult result = StandardMethodCodec::decodeEnvelope(reply);
                // A plain success needs no signal; only a refusal or a missing stream handler is
                // passed on.
                if (const auto *failure = std::get_if<MethodError>(&result)) {
                    emit guard->error(*failure);
                } else if (std::holds_alternative<NotImplemented>(result)) {
                    emit guard->error(
                        MethodError{QStringLiteral("not_implemented"),
                                    QStringLiteral("No stream handler on %1").arg(name), nullptr});
                }
            } catch (const CodecError &failure) {
                emit guard->error(MethodError{QStringLiteral("malformed_reply"),
                                              QString::fromUtf8(failure.what()), nullptr});
            }
        });
    // Without a parent, the caller must delete it.
    return subscription;
}

} // namespace lirva::toolkit
