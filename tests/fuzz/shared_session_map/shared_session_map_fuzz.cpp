// Any JSON value (nesting bounded, as bodies are read) is read as the map a
// shared snapshot becomes. A map either gives a view model or fails with the
// required-value error of a queue that is not a map; any other failure, a
// queue song that cannot play, or a view model that does not equal itself
// is a fault.
#include "app/playback/current_play_view_model.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/base_exception.h"
#include "utils/bounded_json.h"

#include <cstdlib>

namespace shared_session_map_fuzz {

using lirva::app::playback::CurrentPlayViewModel;

void run(const std::uint8_t *data, std::size_t size) {
    lirva::fuzz::ensureCoreApplication();
    lirva::toolkit::Value value;
    try {
        value = lirva::utils::BoundedJson::parse(lirva::fuzz::toBytes(data, size));
    } catch (const std::exception &) {
        return;
    }
    try {
        const CurrentPlayViewModel model =
            CurrentPlayViewModel::fromWsMap(value, QStringLiteral("us"));
        if (!(model == model)) {
            std::abort();
        }
        if (model.currentPlayModel && model.currentPlayModel->songs()) {
            for (const auto &song : *model.currentPlayModel->songs()) {
                if (!song) {
                    std::abort();
                }
            }
        }
        (void)model.toString();
    } catch (const lirva::utils::RequiredException &) {
    }
}

} // namespace shared_session_map_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    shared_session_map_fuzz::run(data, size);
    return 0;
}
