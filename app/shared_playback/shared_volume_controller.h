#pragma once

#include "app/services/common/output_volume.h"
#include "app/services/common/shared_playback_engine.h"
#include "app/shared_playback/shared_playback_models.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::app::shared_playback {

class SharedPlaybackCoordinator;

// The backend's record of the host's output volume.
struct HostVolumeState {
    QString sessionId;
    qint64 generation = 0;
    qint64 revision = 0;
    std::optional<services::common::AudioOutputVolume> output;
    // A volume command waiting for the host: "command" and "expiresAtUtc".
    std::optional<Json> pendingCommand;
    std::optional<QString> sourceCommandId;
    std::optional<QString> errorCode;

    // The pending command's "command" when it is an object.
    [[nodiscard]] std::optional<Json> command() const;
    // Its "expiresAtUtc" in ms since the epoch; none when missing or unreadable.
    [[nodiscard]] std::optional<qint64> expiresAtMs() const;

    // Lenient: a member of another kind reads as missing; an output map of
    // the wrong shape reads as no output.
    [[nodiscard]] static HostVolumeState fromJson(const Json &json);
};

// This computer's output as the volume sync uses it. The app's is the
// output-volume holder; tests give a fake.
class SharedVolumeLocalOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SharedVolumeLocalOutput() override = default;

    [[nodiscard]] virtual std::optional<services::common::AudioOutputVolume> value() const = 0;
    virtual QCoro::Task<void> start() = 0;
    virtual QCoro::Task<std::optional<services::common::AudioOutputVolume>> refresh() = 0;
    virtual QCoro::Task<services::common::AudioOutputVolume>
    set(QString outputId, std::optional<double> volume, std::optional<bool> muted) = 0;

signals:
    void valueChanged();
};

// The app's output-volume holder as the sync's local output.
class OutputVolumeLocalOutput final : public SharedVolumeLocalOutput {
    Q_OBJECT
public:
    explicit OutputVolumeLocalOutput(services::common::OutputVolume &output,
                                     QObject *parent = nullptr);

    [[nodiscard]] std::optional<services::common::AudioOutputVolume> value() const override;
    QCoro::Task<void> start() override;
    QCoro::Task<std::optional<services::common::AudioOutputVolume>> refresh() override;
    QCoro::Task<services::common::AudioOutputVolume>
    set(QString outputId, std::optional<double> volume, std::optional<bool> muted) override;

private:
    services::common::OutputVolume *m_output;
};

// The output volume of a shared session: the host reports its output and
// carries out other participants' volume commands; a participant who only
// remote-controls shows the host's output and sends its changes as commands
// (after 120 ms of quiet, polling every 400 ms until the host confirms, at
// most 12 s); everyone else sets this computer's own output.
class SharedVolumeController final : public services::common::SharedVolumeController {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 120;
    static constexpr qint64 kRetryMs = 400;
    static constexpr qint64 kCommandLifeMs = 12'000;
    static constexpr qint64 kRequestLimitMs = 8'000;
    static constexpr double kTolerance = 0.02;
    static constexpr int kMaxFailures = 3;

    SharedVolumeController(SharedPlaybackCoordinator &coordinator, SharedVolumeLocalOutput &local,
                           utils::Scheduler &scheduler, QObject *parent = nullptr);
    ~SharedVolumeController() override;

    // Once: follows the local output and the coordinator, then checks the
    // session.
    void start();
    void dispose();
    // The output control's retry.
    void refreshOutput() override;
    [[nodiscard]] bool isSyncing() const override { return pending(); }
    [[nodiscard]] bool hasError() const override { return m_error.has_value(); }
    // The app came back to the foreground.
    void appResumed();

    [[nodiscard]] bool canControl() const override;
    [[nodiscard]] std::optional<services::common::AudioOutputVolume> output() const override;
    [[nodiscard]] std::optional<double> desiredVolume() const override;
    [[nodiscard]] std::optional<bool> desiredMuted() const override;
    void setVolume(double volume) override;
    void setMuted(bool muted) override;

    [[nodiscard]] bool remoteOnly() const;
    [[nodiscard]] bool pending() const;
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] const std::optional<HostVolumeState> &state() const { return m_state; }
    // A run of the worker is under way (the next one is scheduled when it
    // ends).
    [[nodiscard]] bool isRunning() const { return m_working; }
    [[nodiscard]] bool isStarted() const { return m_started && !m_disposed; }

private:
    [[nodiscard]] qint64 generation() const;
    [[nodiscard]] bool hostAvailable() const;
    [[nodiscard]] bool isHost() const;
    [[nodiscard]] std::optional<QString> sessionKey() const;
    void queueChange(Json change);
    void schedule(qint64 delayMs = 0);
    void checkSession();
    void accept(const HostVolumeState &state);
    void onVolumeEvent(const std::optional<Json> &event);
    [[nodiscard]] QCoro::Task<void> run();
    [[nodiscard]] QCoro::Task<void> runSteps(QString key);
    [[nodiscard]] QCoro::Task<void> sendRemoteCommand(QString key, ShareSessionContextPtr context);
    [[nodiscard]] QCoro::Task<void>
    applyAndReport(QString key, ShareSessionContextPtr context,
                   std::optional<services::common::AudioOutputVolume> localOutput);
    [[nodiscard]] QCoro::Task<Json> call(QString method, QString path,
                                         std::optional<Json> body = std::nullopt);
    void notify();

    SharedPlaybackCoordinator *m_coordinator;
    SharedVolumeLocalOutput *m_local;
    utils::Scheduler *m_scheduler;
    utils::Timer m_timer;
    std::optional<HostVolumeState> m_state;
    std::optional<QString> m_sessionKey;
    bool m_started = false;
    bool m_disposed = false;
    bool m_working = false;
    bool m_rerun = false;
    bool m_refresh = true;
    bool m_hostWasAvailable = false;
    std::optional<Json> m_queued;
    std::optional<Json> m_outgoing;
    std::optional<Json> m_applied;
    std::optional<QString> m_commandId;
    // On the monotonic clock: a change of the wall clock does not expire it.
    std::optional<qint64> m_commandExpiresAtMs;
    std::optional<double> m_commandVolume;
    std::optional<bool> m_commandMuted;
    int m_failures = 0;
    std::optional<QString> m_error;
};

} // namespace lirva::app::shared_playback
