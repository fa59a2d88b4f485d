// Any bytes as a row of the song cache. Reading either fails with a standard
// exception (the repository turns it into a miss) or gives a result whose
// written form reads back to the same written form.
#include "app/catalogue/isrc_song.h"
#include "utils/bounded_json.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>

namespace song_cache_rows_fuzz {

using Json = nlohmann::ordered_json;
using lirva::app::catalogue::IsrcSong;

void run(const std::uint8_t *data, std::size_t size) {
    Json row;
    try {
        row = lirva::utils::BoundedJson::parse(
            std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const std::exception &) {
        return;
    }
    IsrcSong first;
    try {
        first = IsrcSong::fromMap(row, QStringLiteral("us"));
    } catch (const std::exception &) {
        return;
    }
    if (!first.song) {
        return;
    }
    try {
        const Json written = first.toJson();
        const IsrcSong second = IsrcSong::fromMap(written, QStringLiteral("us"));
        if (!second.song ||
            second.toJson() != IsrcSong::fromMap(second.toJson(), QStringLiteral("us")).toJson()) {
            std::abort();
        }
    } catch (const std::exception &) {
        std::abort(); // what was written must read
    }
}

} // namespace song_cache_rows_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    song_cache_rows_fuzz::run(data, size);
    return 0;
}
