#pragma once

#include "host/audio/output_device.h"
#include "host/audio/pexa_volume_client.h"
#include "host/audio/pexa_volume_outputs.h"
#include "toolkit/channels/volume_methods.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_call.h"

#include <QtCore/QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::audio {

// The host side of "/volume" and "/volume/events": the volume and mute of
// the system's default output. The output is read and changed directly,
// except when it is the one USB interface whose volume only the companion
// volume app can set and the companion reports that it controls it; then it
// goes through the companion client. Every answer and event carries one
// state map {"outputId", "outputName", "volume", "muted", "canSetVolume",
// "canMute"}; "outputId" is the route: a new id whenever the default device
// or the owner of the output changes, so a "set" meant for an older route is
// refused.
//
// Main thread only. Owned through a shared pointer (it is the event
// channel's stream handler).
class OutputVolume final
    : public QObject
    , public toolkit::StreamHandler {
    Q_OBJECT
public:
    using Answer = std::function<void(const toolkit::MethodResult &)>;

    OutputVolume(AudioHal &hal, OutputListReadQueue &outputsQueue, utils::Scheduler &scheduler,
                 quint16 companionPort = PexaVolumeClient::kDefaultPort);
    ~OutputVolume() override;

    // The "/volume" handler: "get" and "set"; answers exactly once.
    void handleCall(const toolkit::MethodCall &call, Answer answer);

    std::optional<toolkit::MethodError> onListen(const toolkit::Value &arguments,
                                                 std::shared_ptr<toolkit::EventSink> sink) override;
    std::optional<toolkit::MethodError> onCancel(const toolkit::Value &arguments) override;

    // The state map now; may start a new route.
    [[nodiscard]] toolkit::Value stateMap();

    [[nodiscard]] PexaVolumeClient &companion() { return m_pexa; }
    [[nodiscard]] PexaVolumeOutputs &outputs() { return m_outputs; }
    [[nodiscard]] const QString &routeId() const { return m_routeId; }

private:
    struct PendingAnswer;

    void refreshDevice();
    void pushState();
    void pushMap(const toolkit::Value &map);
    void refreshAndPush();
    void companionChanged();
    [[nodiscard]] bool companionOwnsOutput(const PexaVolumeState &state) const;
    void handleGet(const toolkit::Value &current, Answer answer);
    void handleSet(const toolkit::Value &arguments, Answer answer);
    void directSet(const toolkit::channels::volume::SetArgs &arguments, const Answer &answer);
    void companionSet(const toolkit::channels::volume::SetArgs &arguments, Answer answer);
    void finishCompanionSet(const std::optional<PexaVolumeFailure> &failure, const QString &route,
                            const Answer &answer);
    // Keeps `onClose` to run if this object goes before the answer; the
    // returned token forgets it.
    quint64 holdUntilAnswered(std::function<void()> onClose);
    void release(quint64 token);

    AudioHal &m_hal;
    OutputDevice m_device;
    QString m_routeId;
    std::shared_ptr<toolkit::EventSink> m_sink;
    AudioListenerId m_defaultOutputListener = 0;
    PexaVolumeClient m_pexa;
    PexaVolumeOutputs m_outputs;
    std::optional<QString> m_pexaOutputId;
    std::map<quint64, std::function<void()>> m_unanswered;
    quint64 m_nextToken = 1;
};

} // namespace lirva::host::audio
