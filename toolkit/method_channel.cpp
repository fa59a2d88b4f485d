/*
 * Carries method calls over a named messenger channel in both directions. Outgoing calls are
 * encoded, sent, and their reply decoded into a value, an error or "not implemented", given as a
 * coroutine result or through a callback. Incoming calls are decoded and passed to a handler with
 * a MethodResponder, which encodes the answer. The async handler form is a wrapper around the
 * plain one, so decoding and malformed calls are treated in one place.
 */
#include "toolkit/method_channel.h"

#include "toolkit/codec_error.h"
#include "toolkit/standard_method_codec.h"
#include "toolkit/toolkit_log.h"

namespace lirva::toolkit {

void MethodResponder::success(const Value &value) {
    respond(value);
}

void MethodResponder::error(const QString &code, const std::optional<QString> &message,
                            const Value &details) {
    respond(MethodError{code, message, details});
}

void MethodResponder::notImplemented() {
    respond(NotImplemented{});
}

// The other three answer methods end here, so the fallback for values that cannot be encoded
// covers them too.
void MethodResponder::respond(const MethodResult &result) {
    QByteArray envelope;
    try {
        envelope = StandardMethodCodec::encodeResult(result);
    } catch (const CodecError &error) {
        // A value the codec cannot carry must still produce exactly one answer.
        envelope = StandardMethodCodec::encodeErrorEnvelope(MethodError{
            QStringLiteral("encoding_failed"), QString::fromUtf8(error.what()), nullptr});
    }
    m_reply.send(envelope);
}

MethodChannel::MethodChannel(BinaryMessenger &messenger, QString name)
    : m_messenger(&messenger), m_name(std::move(name)) {}

QCoro::Task<Value> MethodChannel::invokeMethodAsync(QString method, Value arguments) const {
    if (m_messenger.isNull()) {
        throw MissingPluginException(m_name, method);
    }
    // Copied before the suspension: nothing after the co_await touches this object, so the channel
    // may be destroyed while the reply is pending.
    const QString channel = m_name;
    const MethodCall call{method, std::move(arguments)};
    const QByteArray message = StandardMethodCodec::encodeMethodCall(call);
    const QByteArray reply = co_await m_messenger->sendAsync(channel, message);
    MethodResult result = StandardMethodCodec::decodeEnvelope(reply);
    if (auto *value = std::get_if<Value>(&result)) {
        co_return std::move(*value);
    }
    if (auto *error = std::get_if<MethodError>(&result)) {
        throw PlatformException(std::move(*error));
    }
    // Only NotImplemented is left, the empty reply of a channel that has no handler or declines
    // the method.
    throw MissingPluginException(channel, method);
}

void MethodChannel::invokeMethod(const QString &method, const Value &arguments,
                                 std::function<void(const MethodResult &)> onResult) const {
    if (m_messenger.isNull()) {
        // Here and on an encoding failure the callback runs before invokeMethod returns, not
        // later.
        if (onResult) {
            onResult(NotImplemented{});
        }
        return;
    }
    QByteArray message;
    try {
        message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
    } catch (const CodecError &error) {
        if (onResult) {
            onResult(MethodError{QStringLiteral("encoding_failed"), QString::fromUtf8(error.what()),
                                 nullptr});
        }
        return;
    }
    m_messenger->send(
        m_name, message, [onResult = std::move(onResult), name = m_name](const QByteArray &reply) {
            // Without a callback the reply is not even decoded, so a malformed one goes unlogged.
            if (!onResult) {
                return;
            }
            try {
                onResult(StandardMethodCodec::decodeEnvelope(reply));
            } catch (const CodecError &error) {
                qCWarning(lcToolkit) << "malformed answer on" << name << ":" << error.what();
                // The callback still gets a result, so a caller waiting on it is not left hanging.
                onResult(MethodError{QStringLiteral("malformed_reply"),
                                     QString::fromUtf8(error.what()), nullptr});
            }
        });
}

void MethodChannel::setMethodCallHandler(CallHandler handler) {
    if (m_messenger.isNull()) {
        return;
    }
    if (!handler) {
        clearMethodCallHandler();
        return;
    }
    m_messenger->setMessageHandler(m_name, [handler = std::move(handler), name = m_name](
                                               const QByteArray &message, BinaryReply reply) {
        MethodCall call;
        try {
            call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError &error) {
            qCWarning(lcToolkit) << "malformed call on" << name << ":" << error.what();
            // The method name could not be read, so this responder has an empty one.
            MethodResponder(QString(), std::move(reply))
                .error(QStringLiteral("malformed_call"), QString::fromUtf8(error.what()));
            return;
        }
        // Shared, so a handler can keep it and answer after this lambda has returned.
        auto responder = std::make_shared<MethodResponder>(call.method, std::move(reply));
        try {
            handler(call, responder);
        } catch (const PlatformException &error) {
            // A handler may answer and then throw; the first answer stands and the exception is
            // dropped.
            if (!responder->isAnswered()) {
                responder->respond(error.error());
            }
        } catch (const std::exception &error) {
            // A NotImplementedError from a plain handler also lands here and becomes an "error"
            // answer; only answerAsync gives it the empty one.
            if (!responder->isAnswered()) {
                responder->error(QStringLiteral("error"), QString::fromUtf8(error.what()));
            }
        }
    });
}

namespace {

// Takes everything by value, because the coroutine outlives the call that started it and must own
// the handler, the call and the responder across suspensions.
QCoro::Task<void> answerAsync(MethodChannel::AsyncCallHandler handler, MethodCall call,
                              std::shared_ptr<MethodResponder> responder) {
    try {
        Value value = co_await handler(std::move(call));
        responder->success(value);
    } catch (const PlatformException &error) {
        // PlatformException and NotImplementedError both derive from std::exception, so their
        // clauses must come before the general one.
        responder->respond(error.error());
    } catch (const NotImplementedError &) {
        responder->notImplemented();
    } catch (const std::exception &error) {
        responder->error(QStringLiteral("error"), QString::fromUtf8(error.what()));
    } catch (...) {
        // Nobody awaits this task, so an exception let through would leave the caller without an
        // answer.
        responder->error(QStringLiteral("error"), QStringLiteral("unknown error"));
    }
}

} // namespace

void MethodChannel::setAsyncMethodCallHandler(AsyncCallHandler handler) {
    if (!handler) {
        clearMethodCallHandler();
        return;
    }
    setMethodCallHandler([handler = std::move(handler)](
                             const MethodCall &call, std::shared_ptr<MethodResponder> responder) {
        // Dropping the task does not stop it: the coroutine runs on and answers through the
        // responder. It works on its own copy of the handler, so replacing the channel's handler
        // meanwhile does not disturb it.
        [[maybe_unused]] auto detached = answerAsync(handler, call, std::move(responder));
    });
}

void MethodChannel::clearMethodCallHandler() {
    if (!m_messenger.isNull()) {
        m_messenger->setMessageHandler(m_name, {});
    }
}

} // namespace lirva::toolkit
