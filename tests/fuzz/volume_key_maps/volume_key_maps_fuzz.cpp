// Any value the host may send (given as JSON text, decoded with its nesting
// bounded) goes through the output reader and, as the argument of "command"
// and "status", through the media-key handler of a session that accepts the
// binding "s/c/1". A read either succeeds with a volume that is a number or
// fails with the reader's own error; a command answers a boolean and never
// sets a volume outside 0 to 1.
#include "app/services/common/macos_remote_controls.h"
#include "app/services/common/output_volume.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "toolkit/binary_messenger.h"
#include "utils/bounded_json.h"

#include <cmath>
#include <cstdlib>

namespace volume_key_maps_fuzz {

// The services' namespace holds one named lirva too (common/lirva), so the
// project's own names are written from the global one.
using namespace ::lirva::app::services::common;
using ::lirva::toolkit::Value;

class Coordinator final : public SharedPlaybackCoordinator {
public:
    [[nodiscard]] std::optional<ShareSessionContext> sessionContext() const override {
        ShareSessionContext context;
        context.sessionId = QStringLiteral("s");
        context.connectionId = QStringLiteral("c");
        context.generation = 1;
        context.capabilities.canControl = true;
        context.localPlaybackMode = SharedLocalPlaybackMode::remoteOnly;
        return context;
    }
    [[nodiscard]] std::optional<PlaybackSnapshot> snapshot() const override {
        PlaybackSnapshot snapshot;
        snapshot.generation = 1;
        snapshot.queueRevision = 1;
        snapshot.currentTrackInstanceId = QStringLiteral("b");
        snapshot.playerState = QStringLiteral("play");
        snapshot.queue = std::vector<SharedQueueItem>{{QStringLiteral("a"), {}, {}},
                                                      {QStringLiteral("b"), {}, {}}};
        return snapshot;
    }
    [[nodiscard]] bool isRealtimeSubscribed() const override { return true; }
    [[nodiscard]] SharedRealtimeConnectionState realtimeConnectionState() const override {
        return SharedRealtimeConnectionState::connected;
    }
    [[nodiscard]] SharedPlaybackUiStatus uiStatus() const override {
        return SharedPlaybackUiStatus::active;
    }
    [[nodiscard]] bool hasPendingCommand() const override { return false; }
    QCoro::Task<void> submitCommand(SharedPlaybackCommandType, std::optional<QString>,
                                    std::optional<QString>) override {
        co_return;
    }
};

class Volume final : public SharedVolumeController {
public:
    [[nodiscard]] bool canControl() const override { return true; }
    [[nodiscard]] std::optional<AudioOutputVolume> output() const override { return out; }
    [[nodiscard]] std::optional<double> desiredVolume() const override { return std::nullopt; }
    [[nodiscard]] std::optional<bool> desiredMuted() const override { return std::nullopt; }
    void setVolume(double volume) override {
        if (!(volume >= 0.0 && volume <= 1.0)) {
            std::abort();
        }
    }
    void setMuted(bool) override {}
    std::optional<AudioOutputVolume> out;
};

QCoro::Task<void> call(MacosRemoteControls &controls, QString method, Value arguments) {
    ::lirva::toolkit::MethodCall request{std::move(method), std::move(arguments)};
    const Value answer = co_await controls.onCallAsync(std::move(request));
    if (!answer.is_boolean()) {
        std::abort();
    }
}

void run(const std::uint8_t *data, std::size_t size) {
    ::lirva::fuzz::ensureCoreApplication();
    std::optional<Value> value;
    try {
        value = ::lirva::utils::BoundedJson::parse(::lirva::fuzz::toBytes(data, size));
    } catch (const std::exception &) {
        return;
    }
    Volume volume;
    try {
        const AudioOutputVolume output = AudioOutputVolume::fromJson(*value);
        if (output.volume && std::isnan(*output.volume)) {
            std::abort();
        }
        volume.out = output;
    } catch (const OutputVolumeFormatError &) {
    }
    ::lirva::toolkit::BinaryMessenger messenger;
    Coordinator coordinator;
    MacosRemoteControls controls(messenger, coordinator, volume, {});
    // The coordinator and the volume answer at once: both calls end here.
    auto command = call(controls, QStringLiteral("command"), *value);
    auto status = call(controls, QStringLiteral("status"), *value);
}

} // namespace volume_key_maps_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    volume_key_maps_fuzz::run(data, size);
    return 0;
}
