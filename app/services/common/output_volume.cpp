/*
 * Keeps the app's copy of the current audio output in step with the host and sends volume and mute
 * requests to it. Host events and the answers to get and set all pass through read(), which parses
 * the map and hands a changed observation to publish(), the one place that stores the value and
 * signals listeners. start() has to be called for events to arrive, while refresh() and set() work
 * without it. A stream error or a failed first read clears the value.
 */
#include "app/services/common/output_volume.h"

#include "toolkit/value.h"

#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/bounded_method_channel.h"
#include "toolkit/channels/volume_methods.h"
#include "toolkit/event_channel.h"
#include "utils/logger_di.h"

#include <cmath>
#include <exception>

namespace lirva::app::services::common {

namespace {

namespace volume_channel = toolkit::channels::volume;

const QString kOutputVolumeTag = QStringLiteral("OutputVolume");

// Names the JSON kind that was found, so a text under the volume key is reported as type 'string'.
QString outputVolumeKindError(const char *key, const toolkit::Value &value) {
    return QStringLiteral("type '%1' is not a valid value for \"%2\"")
        .arg(QString::fromLatin1(value.type_name()), QString::fromLatin1(key));
}

} // namespace

AudioOutputVolume AudioOutputVolume::fromJson(const toolkit::Value &map) {
    if (!map.is_object()) {
        throw OutputVolumeFormatError("output volume: not a map");
    }
    AudioOutputVolume output;
    // Absent and null are treated alike: the field keeps its default, and only a present value of
    // the wrong kind is an error.
    const auto field = [&map](const char *key) -> const toolkit::Value * {
        const auto found = map.find(key);
        return found == map.end() || found->is_null() ? nullptr : &*found;
    };
    if (const toolkit::Value *id = field(volume_channel::kOutputIdKey)) {
        if (!id->is_string()) {
            throw OutputVolumeFormatError(
                outputVolumeKindError(volume_channel::kOutputIdKey, *id).toStdString());
        }
        output.outputId = toolkit::toQString(id->get<std::string>());
    }
    if (const toolkit::Value *name = field(volume_channel::kOutputNameKey)) {
        if (!name->is_string()) {
            throw OutputVolumeFormatError(
                outputVolumeKindError(volume_channel::kOutputNameKey, *name).toStdString());
        }
        output.outputName = toolkit::toQString(name->get<std::string>());
    }
    if (const toolkit::Value *volume = field(volume_channel::kVolumeKey)) {
        // Integers pass as well, so a host sending 1 gives 1.0. The range is not checked here,
        // unlike in set().
        if (!volume->is_number()) {
            throw OutputVolumeFormatError(
                outputVolumeKindError(volume_channel::kVolumeKey, *volume).toStdString());
        }
        output.volume = volume->get<double>();
    }
    if (const toolkit::Value *muted = field(volume_channel::kMutedKey)) {
        if (!muted->is_boolean()) {
            throw OutputVolumeFormatError(
                outputVolumeKindError(volume_channel::kMutedKey, *muted).toStdString());
        }
        output.muted = muted->get<bool>();
    }
    // Only a real true grants a capability: the host never says 1 for yes.
    const auto exactlyTrue = [&field](const char *key) {
        const toolkit::Value *value = field(key);
        return value != nullptr && value->is_boolean() && value->get<bool>();
    };
    output.canSetVolume = exactlyTrue(volume_channel::kCanSetVolumeKey);
    output.canMute = exactlyTrue(volume_channel::kCanMuteKey);
    return output;
}

// Writes every key, with null for an unset optional, so two observations with equal fields give
// equal maps. sameAs() relies on this.
toolkit::Value AudioOutputVolume::toJson() const {
    toolkit::Value map = toolkit::Value::object();
    map[volume_channel::kOutputIdKey] =
        outputId ? toolkit::Value(toolkit::toStdString(*outputId)) : nullptr;
    map[volume_channel::kOutputNameKey] = toolkit::toStdString(outputName);
    map[volume_channel::kVolumeKey] = volume ? toolkit::Value(*volume) : nullptr;
    map[volume_channel::kMutedKey] = muted ? toolkit::Value(*muted) : nullptr;
    map[volume_channel::kCanSetVolumeKey] = canSetVolume;
    map[volume_channel::kCanMuteKey] = canMute;
    return map;
}

bool AudioOutputVolume::sameAs(const std::optional<AudioOutputVolume> &other) const {
    return other.has_value() && toJson() == other->toJson();
}

// The messenger is kept by reference because start() opens the event channel on it later, so it
// must still be alive then.
OutputVolume::OutputVolume(toolkit::BinaryMessenger &messenger, utils::Scheduler &scheduler,
                           QObject *parent)
    : QObject(parent)
    , messenger_(messenger)
    , channel_(std::make_unique<toolkit::channels::BoundedMethodChannel>(
          messenger, toolkit::channel_suffix::kVolume, scheduler)) {}

// Defined here because the header only forward-declares BoundedMethodChannel, and unique_ptr needs
// the complete type to delete it.
OutputVolume::~OutputVolume() = default;

OutputVolume &OutputVolume::shared(toolkit::BinaryMessenger &messenger,
                                   utils::Scheduler &scheduler) {
    // Lives as long as its messenger, which in the program is until the
    // process ends, like the host's output it mirrors. A messenger that goes
    // (a test's) takes its holder with it, as the holder's channels were
    // that messenger's, and the next messenger gets a new one.
    static QPointer<OutputVolume> instance;
    if (instance.isNull()) {
        // The messenger is passed twice, as transport and as QObject parent. Its destruction
        // deletes the holder, which clears the QPointer and lets the next call build a new one.
        instance = new OutputVolume(messenger, scheduler, &messenger);
    }
    return *instance;
}

QCoro::Task<void> OutputVolume::start() {
    // Only the call that subscribes also reads. A later call returns at once, even while the first
    // read is still waiting, so finishing start() does not prove that a value is there.
    if (eventSubscription_.isNull()) {
        toolkit::EventChannel events(messenger_, toolkit::ChannelPrefix::channelName(
                                                     toolkit::channel_suffix::kVolumeEvents));
        // Subscribing comes before the first read, so that a change made while "get" is under way
        // is not missed.
        eventSubscription_ = events.receiveBroadcastStream(nullptr, this);
        connect(eventSubscription_, &toolkit::EventSubscription::event, this,
                [this](const toolkit::Value &event) {
                    try {
                        read(event);
                    } catch (const OutputVolumeFormatError &error) {
                        // One malformed event must not end the stream: the
                        // next good one (or a refresh) replaces the value.
                        utils::LoggerDi::logger(QStringLiteral("serviceCommon"))
                            .w(QStringLiteral("Ignored malformed output event: ") +
                                   QString::fromUtf8(error.what()),
                               kOutputVolumeTag);
                    }
                });
        // After a stream error the last observation may be stale, so it is replaced by null. The
        // handler leaves the subscription itself alone.
        connect(eventSubscription_, &toolkit::EventSubscription::error, this,
                [this](const toolkit::MethodError &) { publish(std::nullopt); });
    } else {
        co_return;
    }
    try {
        co_await refresh();
    } catch (const std::exception &) {
        publish(std::nullopt);
    }
}

QCoro::Task<std::optional<AudioOutputVolume>> OutputVolume::refresh() {
    const toolkit::Value answer =
        co_await channel_->invoke(QString::fromLatin1(volume_channel::kGet));
    // An answer that is not a map leaves the value as it was, so the result may be the earlier
    // observation or none. A malformed map throws before anything is stored.
    read(answer);
    // A copy: the holder keeps its value (a member is never moved out).
    std::optional<AudioOutputVolume> result = value_;
    co_return result;
}

// The arguments are taken by value because the coroutine's frame must still hold them after it
// suspends. A rejected volume therefore throws when the task is awaited, not at the call itself.
QCoro::Task<AudioOutputVolume> OutputVolume::set(QString outputId, std::optional<double> volume,
                                                 std::optional<bool> muted) {
    // Both ends, 0 and 1, are allowed. NaN fails neither comparison, so the isfinite test is what
    // rejects it.
    if (volume && (!std::isfinite(*volume) || *volume < 0.0 || *volume > 1.0)) {
        throw OutputVolumeArgumentError(
            QStringLiteral("Invalid argument (volume): %1").arg(*volume).toStdString());
    }
    volume_channel::SetArgs arguments;
    arguments.outputId = outputId;
    if (volume) {
        // -0.0 is 0 to the host as well.
        arguments.volume = *volume == 0.0 ? 0.0 : *volume;
    }
    // Stays unset when the caller gave no mute state, so a volume change does not carry a made-up
    // one.
    arguments.muted = muted;
    const toolkit::Value answer =
        co_await channel_->invoke(QString::fromLatin1(volume_channel::kSet), arguments.toMap());
    read(answer);
    // Reached with no value when the answer was not a map and nothing had been observed before.
    // With an earlier observation, that one is returned.
    if (!value_) {
        throw OutputVolumeStateError("No native output observation");
    }
    AudioOutputVolume result = *value_;
    co_return result;
}

void OutputVolume::read(const toolkit::Value &answer) {
    if (!answer.is_object()) {
        return;
    }
    AudioOutputVolume next = AudioOutputVolume::fromJson(answer);
    // A null value_ is never the same, so the first observation is always published.
    if (next.sameAs(value_)) {
        return;
    }
    publish(std::move(next));
}

void OutputVolume::publish(std::optional<AudioOutputVolume> next) {
    // Also stops a second null after repeated errors from signalling again.
    if (next == value_) {
        return;
    }
    // Stored before the signal, so a listener that calls value() sees the new observation.
    value_ = std::move(next);
    emit valueChanged();
}

} // namespace lirva::app::services::common
