/*
 * Mirrors a shared playback session to the native side over a method channel and turns key presses
 * from there into session commands. Outward, a change of the coordinator or the volume calls
 * publish, which builds stateMap and passes it to sendAsync unless it equals the last one sent.
 * Inward, the channel handler leads through onCallAsync to commandAsync, which acts only on a
 * press carrying the current binding. sendAsync and commandAsync may outlast the object, so they
 * hold a copy of the alive flag and test it after waiting. Nothing flows until start is called;
 * dispose ends with an update that switches the controls off.
 */
#include "app/services/common/macos_remote_controls.h"

#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/remote_control_methods.h"
#include "toolkit/method_channel.h"
#include "utils/spawn.h"
#include "utils/stack_trace.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lirva::app::services::common {

namespace rc = toolkit::channels::remote_controls;

namespace {

QString remoteControlsChannelName() {
    return toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kRemoteControls);
}

std::optional<QString> remoteControlsText(const toolkit::Value &map, const char *key) {
    // A missing key and a value of another type both give none, so a null binding in a message
    // reads as no binding.
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string()) {
        return std::nullopt;
    }
    return toolkit::toQString(found->get<std::string>());
}

} // namespace

namespace {

// Owns its arguments: the handler that started it may be replaced while it
// waits.
QCoro::Task<toolkit::Value> remoteControlsHostCall(MacosRemoteControls *controls,
                                                   std::shared_ptr<bool> alive,
                                                   toolkit::MethodCall call) {
    // The destructor clears the flag, so a call that starts after it answers false without
    // touching the dead object.
    if (!*alive) {
        co_return toolkit::Value(false);
    }
    co_return co_await controls->onCallAsync(std::move(call));
}

} // namespace

// Without a default branch, a compiler that warns about switches can point out a new enumerator
// not handled here. A value outside the enumerators gives an empty string.
QString valueName(SharedPlaybackCommandType type) {
    switch (type) {
    case SharedPlaybackCommandType::play:
        return QStringLiteral("play");
    case SharedPlaybackCommandType::pause:
        return QStringLiteral("pause");
    case SharedPlaybackCommandType::selectTrack:
        return QStringLiteral("selectTrack");
    case SharedPlaybackCommandType::forward:
        return QStringLiteral("forward");
    }
    return {};
}

MacosRemoteControls::MacosRemoteControls(toolkit::BinaryMessenger &messenger,
                                         SharedPlaybackCoordinator &coordinator,
                                         SharedVolumeController &volume, ErrorCallback onError,
                                         QObject *parent)
    : QObject(parent)
    , channel_(std::make_unique<toolkit::MethodChannel>(messenger, remoteControlsChannelName()))
    , coordinator_(&coordinator)
    , volume_(&volume)
    , onError_(std::move(onError)) {}

// The flag is cleared first, so coroutines still waiting find it false when they resume. No final
// update is sent from here: to switch the native controls off, dispose must have been awaited
// before.
MacosRemoteControls::~MacosRemoteControls() {
    *alive_ = false;
    disconnect(viewStateSubscription_);
    disconnect(volumeSubscription_);
    if (!isDisposed_) {
        channel_->clearMethodCallHandler();
    }
}

// Call this once: a second call would connect both signals again and overwrite the handles needed
// to disconnect the first pair. The handler and the connections are in place before the first
// publish, so no later change goes unnoticed.
void MacosRemoteControls::start() {
    channel_->setAsyncMethodCallHandler([this, alive = alive_](toolkit::MethodCall call) {
        return remoteControlsHostCall(this, alive, std::move(call));
    });
    if (coordinator_) {
        viewStateSubscription_ = connect(coordinator_, &SharedPlaybackCoordinator::viewStateChanged,
                                         this, [this]() { publish(); });
    }
    if (volume_) {
        volumeSubscription_ =
            connect(volume_, &SharedVolumeController::changed, this, [this]() { publish(); });
    }
    publish();
}

QCoro::Task<void> MacosRemoteControls::dispose() {
    // Set before the wait below, so that a publish during it returns early and cannot switch the
    // controls on again after the "off" update.
    isDisposed_ = true;
    channel_->clearMethodCallHandler();
    disconnect(volumeSubscription_);
    disconnect(viewStateSubscription_);
    toolkit::Value off = toolkit::Value::object();
    off[rc::kEnabledKey] = false;
    try {
        co_await channel_->invokeMethodAsync(QString::fromLatin1(rc::kUpdate), std::move(off));
    } catch (...) {
        report(std::current_exception());
    }
}

QCoro::Task<std::optional<bool>>
MacosRemoteControls::accessibilityPermissionAsync(toolkit::BinaryMessenger &messenger) {
    // The channel lives in the coroutine for this one call, but the messenger is held by reference
    // and must outlive the wait.
    const toolkit::MethodChannel channel(messenger, remoteControlsChannelName());
    const toolkit::Value answer =
        co_await channel.invokeMethodAsync(QString::fromLatin1(rc::kAccessibilityPermission));
    // None means the native side gave no usable answer, which is different from a permission
    // refused with false.
    if (!answer.is_boolean()) {
        co_return std::nullopt;
    }
    co_return answer.get<bool>();
}

QCoro::Task<bool>
MacosRemoteControls::openAccessibilitySettingsAsync(toolkit::BinaryMessenger &messenger) {
    const toolkit::MethodChannel channel(messenger, remoteControlsChannelName());
    const toolkit::Value answer =
        co_await channel.invokeMethodAsync(QString::fromLatin1(rc::kOpenAccessibilitySettings));
    // Any answer that is not a boolean counts as not opened.
    co_return answer.is_boolean() && answer.get<bool>();
}

// Gives the text that ties a key press to one session, and none unless this client is a guest with
// control rights that plays only remotely. Session "s1", connection "c2" and generation 7 give
// "s1/c2/7". When any of the three changes, presses carrying the old text are refused by
// commandAsync.
std::optional<QString> MacosRemoteControls::binding() const {
    if (!coordinator_) {
        return std::nullopt;
    }
    const std::optional<ShareSessionContext> context = coordinator_->sessionContext();
    if (!context || context->capabilities.isHost || !context->capabilities.canControl ||
        context->localPlaybackMode != SharedLocalPlaybackMode::remoteOnly) {
        return std::nullopt;
    }
    const std::optional<PlaybackSnapshot> snapshot = coordinator_->snapshot();
    // The snapshot's generation comes first; the context's serves until there is a snapshot.
    const qint64 generation = snapshot ? snapshot->generation : context->generation;
    return context->sessionId + QLatin1Char('/') + context->connectionId + QLatin1Char('/') +
           QString::number(generation);
}

bool MacosRemoteControls::enabled() const {
    // The order matters: binding() has a value only when coordinator_ is set, which guards the
    // uses of coordinator_ that follow.
    return !isDisposed_ && binding().has_value() && coordinator_->isRealtimeSubscribed() &&
           coordinator_->realtimeConnectionState() == SharedRealtimeConnectionState::connected &&
           coordinator_->uiStatus() != SharedPlaybackUiStatus::hostUnavailable;
}

toolkit::Value MacosRemoteControls::stateMap() const {
    const std::optional<QString> currentBinding = binding();
    const std::optional<PlaybackSnapshot> snapshot =
        coordinator_ ? coordinator_->snapshot() : std::nullopt;
    // Points into the local snapshot's queue, so it is valid only while that snapshot lives. It
    // stays null when no item matches; the title then keeps its default and the artist is empty.
    const SharedQueueItem *current = nullptr;
    if (snapshot && snapshot->queue) {
        for (const SharedQueueItem &item : *snapshot->queue) {
            if (item.trackInstanceId == snapshot->currentTrackInstanceId) {
                current = &item;
                break;
            }
        }
    }
    const bool controls = volume_ && volume_->canControl();
    const std::optional<AudioOutputVolume> output = volume_ ? volume_->output() : std::nullopt;
    QString title = QStringLiteral("Lirva");
    if (current != nullptr && current->name && !current->name->isEmpty()) {
        title = *current->name;
    }
    toolkit::Value map = toolkit::Value::object();
    map[rc::kEnabledKey] = enabled();
    // Can hold a text while "enabled" is false, for example when the realtime connection is down
    // but the session remains.
    map[rc::kBindingKey] =
        currentBinding ? toolkit::Value(toolkit::toStdString(*currentBinding)) : nullptr;
    map["title"] = toolkit::toStdString(title);
    map["artist"] = toolkit::toStdString(
        current != nullptr && current->artistName ? *current->artistName : QString());
    map["playing"] = snapshot && snapshot->playerState == QLatin1String("play");
    // Needs both the right to control and an output able to do it; with canControl() false, this
    // and "canMute" are false whatever the output offers.
    map["canSetVolume"] = controls && output && output->canSetVolume;
    map["canMute"] = controls && output && output->canMute;
    return map;
}

void MacosRemoteControls::publish() {
    if (isDisposed_) {
        return;
    }
    toolkit::Value map = stateMap();
    // Signals can come without a visible change: a volume going from 0.4 to 0.5 leaves the map
    // equal, since it carries no level, and nothing is sent.
    if (lastSent_ && *lastSent_ == map) {
        return;
    }
    // Recorded before the answer arrives, so a publish during the wait compares with the newest
    // state handed over, not with an older one.
    lastSent_ = map;
    utils::spawn(sendAsync(std::move(map)));
}

QCoro::Task<void> MacosRemoteControls::sendAsync(toolkit::Value map) {
    // A local copy, because alive_ itself is gone if the object is destroyed during the wait.
    const std::shared_ptr<bool> alive = alive_;
    try {
        const toolkit::Value answer =
            co_await channel_->invokeMethodAsync(QString::fromLatin1(rc::kUpdate), std::move(map));
        if (!*alive) {
            co_return;
        }
        nativeStatus(answer.is_string()
                         ? std::optional<QString>(toolkit::toQString(answer.get<std::string>()))
                         : std::nullopt);
    } catch (...) {
        if (!*alive) {
            co_return;
        }
        // Forgotten, so that the next publish sends the whole state again.
        lastSent_.reset();
        report(std::current_exception());
    }
}

void MacosRemoteControls::nativeStatus(const std::optional<QString> &status) {
    // Statuses come both as answers to updates and as calls from the native side, so the same one
    // can arrive many times. Only a change is reported: "permissionRequired" twice in a row gives
    // one report, and another only after a different status came between. A missing status leaves
    // the last one in place.
    if (!status || status == lastStatus_) {
        return;
    }
    lastStatus_ = status;
    if (*status == QLatin1String("permissionRequired")) {
        report(std::make_exception_ptr(std::logic_error(
            "Remote media keys require Lirva in macOS Privacy & Security > Accessibility")));
    } else if (*status == QLatin1String("unavailable")) {
        report(std::make_exception_ptr(
            std::logic_error("macOS could not create the remote media key event tap")));
    }
}

// The returned value is the answer to the native side: true for a status, for a command whether it
// was acted on, and false for an unknown method.
QCoro::Task<toolkit::Value> MacosRemoteControls::onCallAsync(toolkit::MethodCall call) {
    if (call.method == QLatin1String(rc::kStatus)) {
        nativeStatus(call.arguments.is_string() ? std::optional<QString>(toolkit::toQString(
                                                      call.arguments.get<std::string>()))
                                                : std::nullopt);
        co_return toolkit::Value(true);
    }
    if (call.method == QLatin1String(rc::kCommand)) {
        const bool acted = co_await commandAsync(std::move(call.arguments));
        co_return toolkit::Value(acted);
    }
    co_return toolkit::Value(false);
}

QCoro::Task<bool> MacosRemoteControls::commandAsync(toolkit::Value arguments) {
    // The binding check: a press made for another session, connection or
    // generation (or for none) is not ours to act on.
    if (!enabled() || !arguments.is_object() ||
        remoteControlsText(arguments, rc::kBindingKey) != binding()) {
        co_return false;
    }
    const QString action = remoteControlsText(arguments, rc::kActionKey).value_or(QString());
    // A missing or non-boolean entry means the normal step.
    const auto fine = arguments.find(rc::kFineKey);
    const bool isFine = fine != arguments.end() && fine->is_boolean() && fine->get<bool>();
    // Volume and mute come before the check for a pending command, so these keys still work while
    // a playback command is under way.
    if (action == QLatin1String(rc::kVolumeUp) || action == QLatin1String(rc::kVolumeDown)) {
        co_return volumeKey(action, isFine);
    }
    if (action == QLatin1String(rc::kMute)) {
        co_return muteKey();
    }
    // Playback commands run one at a time; a press during another is dropped with false, not
    // queued.
    if (commandInFlight_ || coordinator_->hasPendingCommand()) {
        co_return false;
    }
    const std::optional<PlaybackSnapshot> snapshot = coordinator_->snapshot();
    if (!snapshot || !snapshot->hasAuthoritativePlayback()) {
        co_return false;
    }
    SharedPlaybackCommandType command = SharedPlaybackCommandType::forward;
    std::optional<QString> target;
    if (action == QLatin1String(rc::kNext)) {
        command = SharedPlaybackCommandType::forward;
    } else if (action == QLatin1String(rc::kPrevious)) {
        if (!snapshot->queue) {
            co_return false;
        }
        const auto &queue = *snapshot->queue;
        const auto current =
            std::find_if(queue.begin(), queue.end(), [&snapshot](const SharedQueueItem &item) {
                return item.trackInstanceId == snapshot->currentTrackInstanceId;
            });
        // There is no wrap to the end. In the queue [a, b, c] with b current, a is selected; with
        // a current, or with a current track not in the queue, the press is refused.
        if (current == queue.end() || current == queue.begin()) {
            co_return false;
        }
        command = SharedPlaybackCommandType::selectTrack;
        target = std::prev(current)->trackInstanceId;
    } else if (action == QLatin1String(rc::kTogglePlayPause)) {
        // Every state other than "play" leads to a play command.
        command = snapshot->playerState == QLatin1String("play") ? SharedPlaybackCommandType::pause
                                                                 : SharedPlaybackCommandType::play;
    } else {
        co_return false;
    }
    const std::shared_ptr<bool> alive = alive_;
    // Set before the wait so that a second press meets the check above. Success and failure must
    // both clear it, or every later playback key would be refused.
    commandInFlight_ = true;
    try {
        co_await coordinator_->submitCommand(command, snapshot->currentTrackInstanceId, target);
    } catch (...) {
        if (*alive) {
            commandInFlight_ = false;
            report(std::current_exception());
        }
        // The failure goes to the error callback and the native side just gets false; nothing is
        // thrown through the channel handler.
        co_return false;
    }
    if (*alive) {
        commandInFlight_ = false;
    }
    co_return true;
}

bool MacosRemoteControls::volumeKey(const QString &action, bool fine) {
    if (!volume_ || !volume_->canControl()) {
        return false;
    }
    const std::optional<AudioOutputVolume> output = volume_->output();
    if (!output || !output->canSetVolume) {
        return false;
    }
    // The wanted level comes before the reported one: with 0.6 wanted and 0.5 reported, a step up
    // starts at 0.6. With neither known there is nothing to step from, and the key is refused.
    const std::optional<double> base =
        volume_->desiredVolume() ? volume_->desiredVolume() : output->volume;
    // NaN must stop here, since std::clamp would pass it on unchanged.
    if (!base || !std::isfinite(*base)) {
        return false;
    }
    const double step = fine ? kFineVolumeStep : kVolumeStep;
    const double next = *base + (action == QLatin1String("volumeUp") ? step : -step);
    // At 1.0 a step up sets 1.0 again and still counts as handled.
    volume_->setVolume(std::clamp(next, 0.0, 1.0));
    return true;
}

bool MacosRemoteControls::muteKey() {
    if (!volume_ || !volume_->canControl()) {
        return false;
    }
    const std::optional<AudioOutputVolume> output = volume_->output();
    if (!output || !output->canMute) {
        return false;
    }
    // Takes the wanted state, then the reported one, then "not muted", so with both unknown the
    // first press mutes.
    const bool muted = volume_->desiredMuted().value_or(output->muted.value_or(false));
    volume_->setMuted(!muted);
    return true;
}

// Without a callback, errors are dropped silently. The stack trace is taken here and so shows
// where the error was reported, not where it was thrown.
void MacosRemoteControls::report(std::exception_ptr error) {
    if (onError_) {
        onError_(std::move(error), utils::StackTrace::current());
    }
}

} // namespace lirva::app::services::common
