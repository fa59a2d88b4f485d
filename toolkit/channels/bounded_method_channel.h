#pragma once

#include "toolkit/method_call.h"
#include "toolkit/method_channel.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::toolkit::channels {

// The other side did not answer a call within the call's limit. It is a
// channel error like those the host sends (code "channel_timeout"), so every
// caller that handles the host's errors handles this one as well.
class ChannelTimeoutError : public PlatformException {
public:
    static constexpr auto kCode = "channel_timeout";

    ChannelTimeoutError(const QString &channel, const QString &method, qint64 limitMs);

    [[nodiscard]] qint64 limitMs() const { return m_limitMs; }

private:
    qint64 m_limitMs;
};

// The app's end of "/music", "/volume" or "/identity": every call waits for
// its answer at most as long as the method's entry in the call-limit table
// (call_limits.h), on the given scheduler.
class BoundedMethodChannel {
public:
    // The channel named by the prefix and `channelSuffix` (a constant of
    // toolkit::channel_suffix, which outlives the channel).
    BoundedMethodChannel(BinaryMessenger &messenger, const char *channelSuffix,
                         utils::Scheduler &scheduler);

    [[nodiscard]] const QString &name() const { return m_channel.name(); }
    // The unbounded channel, for calls that bound themselves.
    [[nodiscard]] const MethodChannel &channel() const { return m_channel; }

    // The answer, or what MethodChannel::invokeMethodAsync throws;
    // ChannelTimeoutError once the limit has passed without an answer (a
    // late answer is then dropped). A method without a limit in the table
    // is a programming error: std::logic_error, and nothing is sent.
    [[nodiscard]] QCoro::Task<Value> invoke(QString method, Value arguments = nullptr) const;

private:
    MethodChannel m_channel;
    const char *m_suffix;
    utils::Scheduler *m_scheduler;
};

// Calls `method` on `channel` and waits at most `limitMs` on `scheduler`.
[[nodiscard]] QCoro::Task<Value> invokeWithin(MethodChannel channel, utils::Scheduler &scheduler,
                                              QString method, Value arguments, qint64 limitMs);

} // namespace lirva::toolkit::channels
