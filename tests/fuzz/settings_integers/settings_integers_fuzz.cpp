// The input is the stored text of an integer setting. Whatever reads as an
// integer must be exactly the number written, or none (and so the key's
// default): a value beyond `int` never wraps into another number.
#include "app/services/settings/settings_service.h"
#include "cache/cache_value_codec.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>
#include <limits>

namespace settings_integers_fuzz {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace settings_integers_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace settings_integers_fuzz;
    using lirva::app::services::settings::SettingsService;
    const std::optional<std::int64_t> decoded =
        lirva::cache::CacheValueCodec::decodeInt(lirva::fuzz::toText(data, size));
    const std::optional<int> read = SettingsService::narrowInteger(decoded);
    if (!decoded) {
        require(!read.has_value());
        return 0;
    }
    const bool fits =
        *decoded >= std::numeric_limits<int>::min() && *decoded <= std::numeric_limits<int>::max();
    require(read.has_value() == fits);
    if (read) {
        require(static_cast<std::int64_t>(*read) == *decoded);
    }
    return 0;
}
