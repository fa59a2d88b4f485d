#pragma once

#include "app/services/common/shared_playback_engine.h"
#include "utils/scheduler.h"

#include <optional>

namespace lirva::app::shared_playback {

// The output volume of this computer, offered as a shared session's volume
// controller where the app has no shared playback engine (no coordinator):
// every change goes to the local output. Volume changes are debounced (only the
// last of a burst is sent, 120 ms after it); a failed change or re-read
// leaves the error code "volume_unavailable" until the next success.
class LocalVolumeController final : public services::common::SharedVolumeController {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 120;

    LocalVolumeController(services::common::OutputVolume &output, utils::Scheduler &scheduler,
                          QObject *parent = nullptr);

    [[nodiscard]] bool canControl() const override { return true; }
    [[nodiscard]] std::optional<services::common::AudioOutputVolume> output() const override;
    [[nodiscard]] std::optional<double> desiredVolume() const override { return desired_; }
    [[nodiscard]] std::optional<bool> desiredMuted() const override { return desiredMuted_; }
    void setVolume(double volume) override;
    void setMuted(bool muted) override;
    void refreshOutput() override;
    [[nodiscard]] bool isSyncing() const override { return debounce_.isActive() || inFlight_ > 0; }
    [[nodiscard]] bool hasError() const override { return error_.has_value(); }
    [[nodiscard]] const std::optional<QString> &errorCode() const { return error_; }

private:
    QCoro::Task<void> send(std::optional<double> volume, std::optional<bool> muted);
    QCoro::Task<void> reread();

    services::common::OutputVolume &output_;
    utils::Timer debounce_;
    std::optional<double> desired_;
    std::optional<bool> desiredMuted_;
    std::optional<QString> error_;
    int inFlight_ = 0;
};

} // namespace lirva::app::shared_playback
