// Any bytes read as a host volume state: a value whatever the members hold
// (wrong kinds read as missing), its waiting command and expiry read without
// failing, and its output written back to a map that reads the same. An
// exception of any kind is a fault.
#include "app/shared_playback/shared_volume_controller.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/bounded_json.h"

#include <cstdlib>

namespace shared_volume_state_fuzz {

namespace sp = lirva::app::shared_playback;

void readState(const QByteArray &bytes) {
    sp::Json json;
    try {
        json = lirva::utils::BoundedJson::parse(bytes);
    } catch (const sp::Json::exception &) {
        return;
    }
    const sp::HostVolumeState state = sp::HostVolumeState::fromJson(json);
    (void)state.command();
    (void)state.expiresAtMs();
    if (state.output) {
        const auto again =
            lirva::app::services::common::AudioOutputVolume::fromJson(state.output->toJson());
        if (!(again == *state.output)) {
            std::abort();
        }
    }
}

} // namespace shared_volume_state_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    try {
        shared_volume_state_fuzz::readState(lirva::fuzz::toBytes(data, size));
    } catch (...) {
        std::abort();
    }
    return 0;
}
