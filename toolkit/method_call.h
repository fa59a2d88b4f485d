#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>

#include <optional>
#include <stdexcept>
#include <variant>

namespace lirva::toolkit {

struct MethodCall {
    QString method;
    Value arguments;
};

// The error answer of a method call.
struct MethodError {
    QString code;
    std::optional<QString> message;
    Value details;

    bool operator==(const MethodError &) const = default;
};

// The answer of a method call: a value, an error, or "not implemented"
// (the empty reply of a channel with no handler or a handler that declines).
struct NotImplemented {
    bool operator==(const NotImplemented &) const = default;
};
using MethodResult = std::variant<Value, MethodError, NotImplemented>;

// Thrown by callers when the other side answered with an error; thrown by
// handlers to answer with an error.
class PlatformException : public std::runtime_error {
public:
    explicit PlatformException(MethodError error);
    PlatformException(const QString &code, const std::optional<QString> &message,
                      Value details = nullptr);

    [[nodiscard]] const MethodError &error() const { return m_error; }
    [[nodiscard]] const QString &code() const { return m_error.code; }

private:
    MethodError m_error;
};

// Thrown by callers when nobody on the other side implements the method.
class MissingPluginException : public std::runtime_error {
public:
    MissingPluginException(const QString &channel, const QString &method);
};

} // namespace lirva::toolkit
