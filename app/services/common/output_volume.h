#pragma once

#include "toolkit/value_fwd.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace lirva::toolkit {
class BinaryMessenger;
class EventSubscription;
} // namespace lirva::toolkit

namespace lirva::toolkit::channels {
class BoundedMethodChannel;
}

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::services::common {

// A value of the wrong kind in an output map from the host.
class OutputVolumeFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A volume outside 0 to 1 (or not a number) was asked for; nothing was sent.
class OutputVolumeArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The host answered, but no output has been observed to report.
class OutputVolumeStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Nothing on this output can be set from the app.
class OutputVolumeUnsupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One observation of the Mac's current audio output, as the host reports it
// on "/volume" and "/volume/events".
struct AudioOutputVolume {
    std::optional<QString> outputId;
    QString outputName;
    std::optional<double> volume;
    std::optional<bool> muted;
    bool canSetVolume = false;
    bool canMute = false;

    // Throws OutputVolumeFormatError when "outputId", "outputName", "volume"
    // or "muted" holds a value of another kind, or `map` is not a map.
    [[nodiscard]] static AudioOutputVolume fromJson(const toolkit::Value &map);
    [[nodiscard]] toolkit::Value toJson() const;
    // Equal maps; a missing other is never the same.
    [[nodiscard]] bool sameAs(const std::optional<AudioOutputVolume> &other) const;

    bool operator==(const AudioOutputVolume &other) const = default;
};

// The app's one view of the current output: fed by the host's events and by
// the answers of "get" and "set". The value is null until the first read and
// after a stream error. Listeners hear only real changes (`valueChanged`).
class OutputVolume : public QObject {
    Q_OBJECT
public:
    // The calls' time limits run on `scheduler`.
    OutputVolume(toolkit::BinaryMessenger &messenger, utils::Scheduler &scheduler,
                 QObject *parent = nullptr);
    ~OutputVolume() override;

    // The process-wide holder, made on first use on `messenger`; later calls
    // return the same one whatever they pass, while that messenger lives.
    [[nodiscard]] static OutputVolume &shared(toolkit::BinaryMessenger &messenger,
                                              utils::Scheduler &scheduler);

    [[nodiscard]] const std::optional<AudioOutputVolume> &value() const { return value_; }
    [[nodiscard]] bool isSubscribed() const { return !eventSubscription_.isNull(); }

    // Subscribes to the events once and reads the output; a failed first
    // read leaves the value null and is not reported.
    QCoro::Task<void> start();
    // "get"; errors of the call (and of a malformed answer) reach the caller,
    // and so does toolkit::channels::ChannelTimeoutError when the host does
    // not answer within the call's limit.
    QCoro::Task<std::optional<AudioOutputVolume>> refresh();
    // "set" on `outputId`: the volume when given (checked first: finite, 0 to
    // 1), the mute state when given. Host errors (a time-out among them)
    // reach the caller unchanged.
    QCoro::Task<AudioOutputVolume> set(QString outputId, std::optional<double> volume,
                                       std::optional<bool> muted = std::nullopt);

signals:
    void valueChanged();

private:
    void read(const toolkit::Value &answer);
    void publish(std::optional<AudioOutputVolume> next);

    toolkit::BinaryMessenger &messenger_;
    std::unique_ptr<toolkit::channels::BoundedMethodChannel> channel_;
    QPointer<toolkit::EventSubscription> eventSubscription_;
    std::optional<AudioOutputVolume> value_;
};

} // namespace lirva::app::services::common
