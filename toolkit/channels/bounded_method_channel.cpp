/*
 * Puts a time limit on channel calls. invoke() finds the limit by suffix and method, and
 * invokeWithin() starts the call as a task of its own that reports into a shared completion, then
 * waits on that completion for no longer than the limit. What comes out is the answer, the call's
 * own failure or a ChannelTimeoutError.
 */
#include "toolkit/channels/bounded_method_channel.h"

#include "toolkit/channel_names.h"
#include "toolkit/channels/call_limits.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <stdexcept>

namespace lirva::toolkit::channels {

namespace {

// Hands the answer (or the failure) of one call to a waiter that may have
// given up already; owns copies of all it uses for that reason.
QCoro::Task<void> relayAnswerAsync(MethodChannel channel, QString method, Value arguments,
                                   utils::SharedCompletion<Value> answer) {
    try {
        Value value = co_await channel.invokeMethodAsync(std::move(method), std::move(arguments));
        answer.complete(std::move(value));
    } catch (...) {
        // A failed call has to settle the completion too; otherwise the waiter would learn of it
        // only as a timeout.
        answer.fail(std::current_exception());
    }
}

Value timeoutDetails(const QString &channel, const QString &method, qint64 limitMs) {
    Value details = Value::object();
    details["channel"] = toStdString(channel);
    details["method"] = toStdString(method);
    details["limitMs"] = limitMs;
    return details;
}

} // namespace

// Channel, method and limit go into the details map as well as the message, so a handler can read
// them without parsing text.
ChannelTimeoutError::ChannelTimeoutError(const QString &channel, const QString &method,
                                         qint64 limitMs)
    : PlatformException(QString::fromLatin1(kCode),
                        QStringLiteral("no answer to \"%1\" on %2 within %3 ms")
                            .arg(method, channel, QString::number(limitMs)),
                        timeoutDetails(channel, method, limitMs))
    , m_limitMs(limitMs) {}

BoundedMethodChannel::BoundedMethodChannel(BinaryMessenger &messenger, const char *channelSuffix,
                                           utils::Scheduler &scheduler)
    : m_channel(messenger, ChannelPrefix::channelName(channelSuffix))
    , m_suffix(channelSuffix)
    , m_scheduler(&scheduler) {}

QCoro::Task<Value> BoundedMethodChannel::invoke(QString method, Value arguments) const {
    const std::optional<qint64> limit = callLimitMs(m_suffix, method);
    if (!limit) {
        throw std::logic_error(toStdString(
            QStringLiteral("no time limit for \"%1\" on %2").arg(method, m_channel.name())));
    }
    // The channel is passed by value, so the call works on its own copy; the scheduler goes by
    // reference and must outlive the wait.
    return invokeWithin(m_channel, *m_scheduler, std::move(method), std::move(arguments), *limit);
}

QCoro::Task<Value> invokeWithin(MethodChannel channel, utils::Scheduler &scheduler, QString method,
                                Value arguments, qint64 limitMs) {
    const utils::SharedCompletion<Value> answer;
    // `channel` and `method` are copied, not moved, because the timeout error below still names
    // them.
    utils::spawn(relayAnswerAsync(channel, method, std::move(arguments), answer));
    bool timedOut = false;
    Value value;
    try {
        value = co_await answer.waitAsync(&scheduler, limitMs);
    } catch (const utils::TimeoutError &) {
        // Other exceptions from the wait are not caught here and reach the caller unchanged.
        timedOut = true;
    }
    if (timedOut) {
        throw ChannelTimeoutError(channel.name(), method, limitMs);
    }
    co_return value;
}

} // namespace lirva::toolkit::channels
