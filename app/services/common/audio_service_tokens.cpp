// The "/music" token methods the sign-in asks the host through.
#include "app/services/common/audio_service.h"

#include "toolkit/channels/bounded_method_channel.h"
#include "toolkit/method_channel.h"

namespace lirva::app::services::common {

namespace {

using toolkit::Value;

// One token call, bounded by the service's own limit for them.
QCoro::Task<Value> audioTokenCallAsync(toolkit::MethodChannel channel, utils::Scheduler *scheduler,
                                       QString method, Value arguments) {
    // The scheduler is passed as a pointer and not owned, so it must outlive the call.
    return toolkit::channels::invokeWithin(std::move(channel), *scheduler, std::move(method),
                                           std::move(arguments), AudioService::kTokenCallTimeoutMs);
}

// Folds null, other types and empty text into one answer, nullopt, so callers have a single case
// for "no token".
std::optional<QString> audioTokenText(const Value &value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const QString text = toolkit::toQString(value.get<std::string>());
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The key is present even without a token and then carries null, so the host gets the same shape
// of arguments either way.
Value audioTokenDeveloper(const std::optional<QString> &developerToken) {
    Value arguments = Value::object();
    arguments["developer"] =
        developerToken ? Value(toolkit::toStdString(*developerToken)) : Value(nullptr);
    return arguments;
}

// Takes channel, method and arguments by value: the public methods return this task unawaited, and
// the coroutine frame must own what their locals held.
QCoro::Task<std::optional<QString>> audioTokenAnswer(toolkit::MethodChannel channel,
                                                     utils::Scheduler *scheduler, QString method,
                                                     Value arguments) {
    const Value value = co_await audioTokenCallAsync(std::move(channel), scheduler,
                                                     std::move(method), std::move(arguments));
    co_return audioTokenText(value);
}

} // namespace

QCoro::Task<std::optional<QString>>
AudioService::fetchUserTokenAsync(std::optional<QString> developerToken, bool forceRefresh) {
    info(QStringLiteral("fetchUserToken"));
    Value arguments = audioTokenDeveloper(developerToken);
    // Sent only when true; an ordinary request leaves the key out instead of sending false.
    if (forceRefresh) {
        arguments["forceRefresh"] = true;
    }
    return audioTokenAnswer(music_->channel(), &scheduler_, QStringLiteral("fetchUserToken"),
                            std::move(arguments));
}

QCoro::Task<std::optional<QString>>
AudioService::fetchUserTokenSilentlyAsync(std::optional<QString> developerToken) {
    info(QStringLiteral("fetchUserTokenSilently"));
    return audioTokenAnswer(music_->channel(), &scheduler_,
                            QStringLiteral("fetchUserTokenSilently"),
                            audioTokenDeveloper(developerToken));
}

// Sends no developer token, just an empty object; as with the fetches, an empty answer reads as no
// token.
QCoro::Task<std::optional<QString>> AudioService::tryGetUserTokenAsync() {
    return audioTokenAnswer(music_->channel(), &scheduler_, QStringLiteral("tryGetUserToken"),
                            Value::object());
}

// Hands back the host's raw value. Unlike the token methods it does not reduce the answer to text,
// so the caller has to check its type.
QCoro::Task<Value> AudioService::getLoginResAsync() {
    return audioTokenCallAsync(music_->channel(), &scheduler_, QStringLiteral("getLoginRes"),
                               Value::object());
}

QCoro::Task<void> AudioService::showAppleMusicSubscriptionAsync() {
    info(QStringLiteral("showAppleMusicSubscription"));
    // The answer is dropped but still awaited, so the task ends only when the call does, and a
    // failure of the call reaches whoever awaits this method.
    const Value ignored =
        co_await audioTokenCallAsync(music_->channel(), &scheduler_,
                                     QStringLiteral("showAppleMusicSubscription"), Value::object());
    Q_UNUSED(ignored);
}

} // namespace lirva::app::services::common
