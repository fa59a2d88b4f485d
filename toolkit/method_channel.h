#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/method_call.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace lirva::toolkit {

// Answers one method call exactly once (see BinaryReply).
class MethodResponder {
public:
    MethodResponder(QString method, BinaryReply reply)
        : m_method(std::move(method)), m_reply(std::move(reply)) {}

    void success(const Value &value = nullptr);
    void error(const QString &code, const std::optional<QString> &message = std::nullopt,
               const Value &details = nullptr);
    void notImplemented();
    void respond(const MethodResult &result);

    [[nodiscard]] const QString &method() const { return m_method; }
    [[nodiscard]] bool isAnswered() const { return m_reply.isAnswered(); }

private:
    QString m_method;
    BinaryReply m_reply;
};

// A named method channel with the standard method codec, usable from both
// sides: invoke methods on the other side, or answer calls from it.
class MethodChannel {
public:
    // Answers by calling the responder, now or later, exactly once.
    using CallHandler =
        std::function<void(const MethodCall &call, std::shared_ptr<MethodResponder> responder)>;
    // Answers with the task's value; PlatformException becomes an error
    // answer, NotImplementedError the empty answer, any other exception an
    // error answer with the code "error".
    using AsyncCallHandler = std::function<QCoro::Task<Value>(MethodCall call)>;

    MethodChannel(BinaryMessenger &messenger, QString name);

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] BinaryMessenger &messenger() const { return *m_messenger; }

    // Throws PlatformException for an error answer, MissingPluginException
    // when nobody implements the method, CodecError for a malformed answer.
    // Arguments are taken by value: a coroutine must own what it uses after
    // its first suspension.
    [[nodiscard]] QCoro::Task<Value> invokeMethodAsync(QString method,
                                                       Value arguments = nullptr) const;
    // Callback form for callers that are not coroutines.
    void invokeMethod(const QString &method, const Value &arguments,
                      std::function<void(const MethodResult &)> onResult = {}) const;

    void setMethodCallHandler(CallHandler handler);
    void setAsyncMethodCallHandler(AsyncCallHandler handler);
    void clearMethodCallHandler();

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
};

// Thrown by an async call handler to answer "not implemented".
class NotImplementedError : public std::runtime_error {
public:
    NotImplementedError() : std::runtime_error("not implemented") {}
};

} // namespace lirva::toolkit
