/*
 * Answers get and set calls and feeds an event stream with the state of the default output, taken
 * from the sound system or from a companion behind m_pexa. Calls and device changes run
 * refreshDevice first and then stateMap, which also chooses the source, notes it in m_pexaOutputId
 * and renews m_routeId when it switches. A set must carry the current route id, so a change meant
 * for an earlier output is refused. Answers that wait for the companion are held under a token
 * until they are given or this object closes them.
 */
#include "host/audio/output_volume.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <cmath>

namespace lirva::host::audio {

namespace {

using toolkit::Value;
namespace volume_channel = toolkit::channels::volume;
using volume_channel::kCanMuteKey;
using volume_channel::kCanSetVolumeKey;
using volume_channel::kMutedKey;
using volume_channel::kOutputIdKey;
using volume_channel::kOutputNameKey;
using volume_channel::kVolumeKey;

constexpr auto kOutputChanged = "output_changed";
constexpr auto kOutputChangedMessage = "The audio output changed";
constexpr auto kVolumeUnavailable = "volume_unavailable";
// Sent as the message of a volume_unavailable error, not as a code of its own.
constexpr auto kVolumeControlClosed = "Volume control closed";

// Random, so an output that goes away and comes back gets a new id and old changes for it stay
// stale.
QString newRouteId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::string utf8(const QString &text) {
    return toolkit::toStdString(text);
}

toolkit::MethodError outputChangedError() {
    return toolkit::MethodError{QString::fromLatin1(kOutputChanged),
                                QString::fromLatin1(kOutputChangedMessage), nullptr};
}

toolkit::MethodError unavailableError(const QString &message) {
    return toolkit::MethodError{QString::fromLatin1(kVolumeUnavailable), message, nullptr};
}

// The companion's interface, recognised by its maker and model.
constexpr auto kInterfaceMaker = "Audient";
constexpr auto kInterfaceModel = "iD14";
// Parts of the output name that companionOwnsOutput compares exactly, spaces and middle dot
// included.
const QString kNameSeparator = QStringLiteral(" \u00B7 ");
const QString kCompanionSuffix = QStringLiteral(" \u00B7 Pexa");

} // namespace

OutputVolume::OutputVolume(AudioHal &hal, OutputListReadQueue &outputsQueue,
                           utils::Scheduler &scheduler, quint16 companionPort)
    : m_hal(hal)
    , m_device(hal, this, [this]() { pushState(); })
    , m_routeId(newRouteId())
    , m_pexa(scheduler, companionPort)
    , m_outputs(hal, outputsQueue) {
    // Registered before the first refreshDevice, so a change of default between the two is still
    // reported.
    m_defaultOutputListener = m_hal.addSystemListener(SystemAudioProperty::defaultOutputDevice,
                                                      this, [this]() { refreshAndPush(); });
    refreshDevice();
    // Both signals are connected before the client starts, so its first state is not missed. The
    // output list is not started here; that waits until the companion has a state.
    connect(&m_outputs, &PexaVolumeOutputs::changed, this, [this]() { refreshAndPush(); });
    connect(&m_pexa, &PexaVolumeClient::stateChanged, this, [this]() { companionChanged(); });
    m_pexa.start();
}

OutputVolume::~OutputVolume() {
    // The id is 0 when the registration failed, and then there is nothing to remove.
    if (m_defaultOutputListener != 0) {
        m_hal.removeListener(m_defaultOutputListener);
    }
    // Calls still waiting get their closing answer; the client and the list
    // go with this object and run nothing more.
    const auto unanswered = std::exchange(m_unanswered, {});
    // The map was emptied before this loop, so a closing answer that led to release could not
    // disturb the walk.
    for (const auto &[token, onClose] : unanswered) {
        onClose();
    }
}

// The token lets release drop exactly this entry once the answer has been given; tokens count up
// and are not reused.
quint64 OutputVolume::holdUntilAnswered(std::function<void()> onClose) {
    const quint64 token = m_nextToken++;
    m_unanswered.emplace(token, std::move(onClose));
    return token;
}

void OutputVolume::release(quint64 token) {
    m_unanswered.erase(token);
}

// The id is kept while the device stays the same, so a set prepared from an earlier state is still
// accepted.
void OutputVolume::refreshDevice() {
    if (m_device.refreshDevice()) {
        m_routeId = newRouteId();
    }
}

// True only when exactly one matching USB interface is known, it is the default device, and the
// companion's output name is built from its name. Any doubt gives false, which leaves the output
// to the direct controls.
bool OutputVolume::companionOwnsOutput(const PexaVolumeState &state) const {
    // This device id is only checked for being present; the comparison with the default device
    // uses the id from the output list.
    if (state.outputId.isEmpty() || state.coreAudioDeviceId == 0) {
        return false;
    }
    if (m_device.device() == kNoAudioDevice) {
        return false;
    }
    // NaN needs the isfinite test, because both comparisons are false for it.
    if (!std::isfinite(state.volume) || state.volume < 0.0 || state.volume > 1.0) {
        return false;
    }
    const PexaVolumeRoute::Output *interface = nullptr;
    for (const PexaVolumeRoute::Output &output : m_outputs.current()) {
        if (output.isUSB && output.hasOutput &&
            output.manufacturer.contains(QLatin1String(kInterfaceMaker), Qt::CaseInsensitive) &&
            output.name.contains(QLatin1String(kInterfaceModel), Qt::CaseInsensitive)) {
            if (interface != nullptr) {
                // Two such interfaces: which one the companion means is
                // unknown.
                return false;
            }
            interface = &output;
        }
    }
    // No interface is found either while the output list is still empty, so the companion is not
    // used until the list has been read.
    if (interface == nullptr || interface->deviceID != m_device.device()) {
        return false;
    }
    // For an interface named X the first form begins "X · Speakers". Unlike the maker and model
    // tests, this comparison is sensitive to case.
    return state.outputName ==
               interface->name + kNameSeparator + QStringLiteral("Speakers") + kCompanionSuffix ||
           state.outputName ==
               interface->name + kNameSeparator + QStringLiteral("Headphones") + kCompanionSuffix;
}

// Not a plain read: it may change m_pexaOutputId and m_routeId. Code that compares routes must
// call it, after refreshDevice, before looking at either.
Value OutputVolume::stateMap() {
    const DirectOutputState direct = m_device.readState();
    const std::optional<PexaVolumeState> &companion = m_pexa.state();
    // The device's own controls win: the companion is used only when the volume cannot be set
    // directly.
    if (companion && !direct.canSetVolume && companionOwnsOutput(*companion)) {
        // An empty m_pexaOutputId differs from every id, so the first switch to the companion
        // renews the route as well as a change between its outputs.
        if (m_pexaOutputId != companion->outputId) {
            m_pexaOutputId = companion->outputId;
            m_routeId = newRouteId();
        }
        Value map = Value::object();
        map[kOutputIdKey] = utf8(m_routeId);
        map[kOutputNameKey] = utf8(companion->outputName);
        map[kVolumeKey] = companion->volume;
        map[kMutedKey] = companion->muted;
        map[kCanSetVolumeKey] = companion->canSetVolume;
        map[kCanMuteKey] = companion->canMute;
        return map;
    }
    // Going back to the direct controls ends the companion's route, so a set computed for it is
    // refused.
    if (m_pexaOutputId) {
        m_pexaOutputId.reset();
        m_routeId = newRouteId();
    }
    Value map = Value::object();
    // m_routeId holds an id even without a device, so its absence has to be reported here.
    map[kOutputIdKey] =
        m_device.device() == kNoAudioDevice ? Value(nullptr) : Value(utf8(m_routeId));
    map[kOutputNameKey] = utf8(direct.name);
    // Null means that the level could not be read, which is different from a volume of 0.
    map[kVolumeKey] = direct.volume ? Value(*direct.volume) : Value(nullptr);
    map[kMutedKey] = direct.muted ? Value(*direct.muted) : Value(nullptr);
    map[kCanSetVolumeKey] = direct.canSetVolume;
    map[kCanMuteKey] = direct.canMute;
    return map;
}

// Sends a map that was already built, so an answer and the event after it carry the same state and
// route.
void OutputVolume::pushMap(const Value &map) {
    if (m_sink) {
        m_sink->success(map);
    }
}

void OutputVolume::pushState() {
    // Without a listener stateMap is not run, so a switch of source is noticed only at the next
    // call or listen.
    if (m_sink) {
        m_sink->success(stateMap());
    }
}

void OutputVolume::refreshAndPush() {
    refreshDevice();
    pushState();
}

void OutputVolume::companionChanged() {
    // The output list serves only to match the companion to a device, so it is started once there
    // is a companion state.
    if (m_pexa.state()) {
        m_outputs.start();
    }
    refreshDevice();
    pushState();
}

std::optional<toolkit::MethodError>
OutputVolume::onListen(const Value &, std::shared_ptr<toolkit::EventSink> sink) {
    m_sink = std::move(sink);
    // The present state is sent at once, so a new listener need not wait for a change.
    m_sink->success(stateMap());
    return std::nullopt;
}

std::optional<toolkit::MethodError> OutputVolume::onCancel(const Value &) {
    m_sink.reset();
    return std::nullopt;
}

void OutputVolume::handleCall(const toolkit::MethodCall &call, Answer answer) {
    refreshDevice();
    // Built for a set as well, because handleSet relies on the route and the source that stateMap
    // has just brought up to date.
    const Value current = stateMap();
    if (call.method == QLatin1String(volume_channel::kGet)) {
        handleGet(current, std::move(answer));
    } else if (call.method == QLatin1String(volume_channel::kSet)) {
        handleSet(call.arguments, std::move(answer));
    } else {
        answer(toolkit::NotImplemented{});
    }
}

void OutputVolume::handleGet(const Value &current, Answer answer) {
    // The second test is needed because a companion's map can also say that the volume can be set;
    // that state is refreshed before it is given out.
    if (current.value(kCanSetVolumeKey, false) && !m_pexaOutputId) {
        answer(current);
        return;
    }
    // One answer, from whichever comes first: the refresh's end or the
    // closing of this object.
    auto shared = std::make_shared<Answer>(std::move(answer));
    // On closing, the caller gets the state from the time of the call. An empty function marks the
    // answer as given, and the exchange empties it before calling, so it cannot be given twice.
    const quint64 token = holdUntilAnswered([shared, current]() {
        if (*shared) {
            std::exchange(*shared, {})(current);
        }
    });
    const QPointer<OutputVolume> self(this);
    auto last = [self, shared, current, token]() {
        if (!*shared) {
            return;
        }
        // With the object gone no new state can be built, so the earlier one serves.
        if (!self) {
            std::exchange(*shared, {})(current);
            return;
        }
        self->release(token);
        // The device or the source may have changed during the wait, so the state is built anew.
        self->refreshDevice();
        const Value map = self->stateMap();
        std::exchange(*shared, {})(map);
        self->pushMap(map);
    };
    // The outcome is taken from m_pexa.state(), so a refresh that brings nothing still ends in an
    // answer.
    m_pexa.refresh([self, last]() {
        if (!self) {
            last();
            return;
        }
        if (self->m_pexa.state()) {
            self->m_outputs.start();
        }
        // Whether the companion owns the output depends on the list, so a read under way is
        // awaited before the state is built.
        if (self->m_outputs.isReading()) {
            self->m_outputs.addWaiter(last);
        } else {
            last();
        }
    });
}

void OutputVolume::handleSet(const Value &arguments, Answer answer) {
    if (!arguments.is_object()) {
        answer(toolkit::NotImplemented{});
        return;
    }
    // A change names the route it was computed for; any other is stale.
    const auto change = volume_channel::SetArgs::fromMap(arguments);
    // Without a device m_routeId still has a value that could match, hence the separate test.
    if (m_device.device() == kNoAudioDevice || !change || change->outputId != m_routeId) {
        answer(outputChangedError());
        return;
    }
    if (m_pexaOutputId) {
        companionSet(*change, std::move(answer));
    } else {
        directSet(*change, answer);
    }
}

// Volume goes first, and mute is tried only if it succeeded. With neither given, the call just
// answers with the current state.
void OutputVolume::directSet(const volume_channel::SetArgs &arguments, const Answer &answer) {
    std::optional<VolumeError> error;
    if (arguments.volume) {
        const auto value = static_cast<float>(*arguments.volume);
        if (!std::isfinite(value) || value < 0.0F || value > 1.0F) {
            error = VolumeError::invalid;
        } else {
            // -0.0 is set as 0.
            error = m_device.setVolume(value == 0.0F ? 0.0F : value);
        }
    }
    if (!error && arguments.muted) {
        error = m_device.setMuted(*arguments.muted);
    }
    if (error) {
        answer(unavailableError(volumeErrorName(*error)));
        // A failed change may already have altered some channels, so listeners are sent the state
        // as it is now.
        pushState();
        return;
    }
    const Value map = stateMap();
    answer(map);
    pushMap(map);
}

void OutputVolume::companionSet(const volume_channel::SetArgs &arguments, Answer answer) {
    PexaVolumeRequest request;
    request.requestId = newPexaVolumeRequestId();
    request.method = QStringLiteral("set");
    request.outputId = m_pexaOutputId;
    request.volume = arguments.volume;
    request.muted = arguments.muted;
    // Kept from before the request, so finishCompanionSet can tell whether the output changed
    // during the wait.
    const QString route = m_routeId;
    using Kind = PexaVolumeFailure::Kind;
    const std::optional<PexaVolumeState> &state = m_pexa.state();
    std::optional<PexaVolumeFailure> refusal;
    // These tests refuse a change without sending it. Their order matters: the later ones read the
    // state, which the second has shown to exist.
    if (!request.isValid()) {
        refusal = PexaVolumeFailure(Kind::protocolError);
    } else if (!m_pexa.hasConnection() || !state) {
        refusal = PexaVolumeFailure(Kind::unavailable);
    } else if (state->outputId != m_pexaOutputId) {
        refusal = PexaVolumeFailure(Kind::outputChanged);
    } else if ((request.volume && !state->canSetVolume) || (request.muted && !state->canMute)) {
        refusal = PexaVolumeFailure(Kind::unavailable);
    }
    if (refusal) {
        finishCompanionSet(refusal, route, answer);
        return;
    }
    auto shared = std::make_shared<Answer>(std::move(answer));
    // Closing gives an error here, not a state as in handleGet, because the outcome of the change
    // is unknown.
    const quint64 token = holdUntilAnswered([shared]() {
        if (*shared) {
            std::exchange(*shared, {})(unavailableError(QString::fromLatin1(kVolumeControlClosed)));
        }
    });
    const QPointer<OutputVolume> self(this);
    m_pexa.request(request, [self, shared, route, token](const PexaVolumeClient::Result &result) {
        if (!*shared) {
            return;
        }
        // Taken out first, so the closing function finds it empty from here on.
        const Answer answer = std::exchange(*shared, {});
        if (!self) {
            answer(unavailableError(QString::fromLatin1(kVolumeControlClosed)));
            return;
        }
        self->release(token);
        std::optional<PexaVolumeFailure> failure;
        // A success carries nothing used here; the new values come from stateMap.
        if (const auto *error = std::get_if<PexaVolumeFailure>(&result)) {
            failure = *error;
        }
        self->finishCompanionSet(failure, route, answer);
    });
}

void OutputVolume::finishCompanionSet(const std::optional<PexaVolumeFailure> &failure,
                                      const QString &route, const Answer &answer) {
    refreshDevice();
    // Must come before the route is compared, since building the state may renew it.
    const Value map = stateMap();
    // A changed route outranks the outcome: even a successful change is answered with
    // output_changed, because the map now describes another output.
    if (m_routeId != route) {
        answer(outputChangedError());
        return;
    }
    if (failure) {
        answer(unavailableError(failure->text()));
        pushState();
        return;
    }
    answer(map);
    pushMap(map);
}

} // namespace lirva::host::audio
